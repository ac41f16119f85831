// The login account, the SSH server's "Match User" line, the device name and the service
// switches, against the board's "/etc" files and its user tools.
#include <sys/stat.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "hubtest.h"

namespace {

constexpr const char* kPasswd = "/etc/passwd";
constexpr const char* kShadow = "/etc/shadow";
constexpr const char* kSshdConfig = "/etc/ssh/sshd_config";
// The fixture does not keep this file; the test that writes it holds a KeepFile of its own.
constexpr const char* kDeviceName = "/media/userdata/devicename";

// Members are initialised in the order they stand in, so the hub is made first and the three files
// come into KeepFile's care after it, before the test's body changes them.
class AccountsTest : public testing::Test {
protected:
    SystemControl& hub = freshHub();
    KeepFile passwd{kPasswd};
    KeepFile shadow{kShadow};
    KeepFile sshdConfig{kSshdConfig};
};

TEST_F(AccountsTest, CreatesTheAccountWithItsMatchLineAndPasswordThenOnlySetsThePassword) {
    // The name "admin" differs from the account created below, so the Match line has to change.
    // The indented line after it must come through untouched.
    writeFile(kSshdConfig, "Port 22\n# velmor_user_name\nMatch User admin\n    ForceCommand x\n");
    const std::string shadowBefore = *readFile(kShadow);
    CallLog log;
    const LogCapture lines;

    hub.faces().accounts.CheckUserAndPassword("installer", sampleHash());

    // The order matters as well as the calls: the account is made first, the root file system is
    // writable only between the two remounts, and the SSH server restarts last, after its
    // configuration has been changed. No password tool is among the calls, so the hash is stored
    // without one.
    EXPECT_EQ((CallLog::Calls{{"adduser", "-D", "-s", "/bin/sh", "installer"},
                              {"mount", "-o", "remount,rw", "/"},
                              {"mount", "-o", "remount,ro", "/"},
                              {"/etc/init.d/S50sshd", "restart"}}),
              log.calls());
    EXPECT_NE(
        std::string::npos,
        readFile(kPasswd)->find("\ninstaller:x:1000:1000:Linux User,,,:/home/installer:/bin/sh\n"));
    // The whole file is compared, so the new line must come last and the lines before it must be
    // unchanged.
    EXPECT_EQ(shadowBefore + "installer:" + sampleHash() + ":10933:0:99999:7:::\n",
              *readFile(kShadow));
    EXPECT_EQ("Port 22\n# velmor_user_name\nMatch User installer\n    ForceCommand x\n",
              *readFile(kSshdConfig));
    EXPECT_TRUE(lines.has("info", "modify Match User line to: Match User installer"));

    // Again for an existing account: the password only, no tool, no restart, no rewrite.
    const ino_t shadowInode = inodeOf(kShadow);
    // Both files are replaced through a new file when they change, which gives them another inode
    // number. An equal number later therefore shows that no replacement took place, which equal
    // contents alone would not.
    const ino_t configInode = inodeOf(kSshdConfig);
    // A second log counts only the calls from here on; the first one already holds those of the
    // account's creation.
    CallLog again;
    hub.faces().accounts.CheckUserAndPassword("installer", sampleHash());
    EXPECT_EQ(CallLog::Calls{}, again.calls());
    EXPECT_EQ(shadowInode, inodeOf(kShadow));
    EXPECT_EQ(configInode, inodeOf(kSshdConfig));

    // A new password replaces only the account's line, through a new file.
    const std::string other = hashPassword("another");
    hub.faces().accounts.ModifySystemUserPassword("installer", other);
    EXPECT_EQ(shadowBefore + "installer:" + other + ":10933:0:99999:7:::\n", *readFile(kShadow));
    EXPECT_NE(shadowInode, inodeOf(kShadow));
    // The log capture has been open since before the account was created, so these two checks
    // cover both passwords: neither hash may show up in any log line.
    EXPECT_EQ(std::string::npos, lines.text().find(other));
    EXPECT_EQ(std::string::npos, lines.text().find(sampleHash()));
}

TEST_F(AccountsTest, HostileNamesReachTheToolsAsOneWordAndChangeNothing) {
    const std::string passwdBefore = *readFile(kPasswd);
    const std::string shadowBefore = *readFile(kShadow);
    // With SSH switched off, the calls expected below are adduser alone, with no remount and no
    // restart of the SSH server.
    ASSERT_EQ(0, hub.faces().accounts.SetSshEnabled("disabled"));
    // The names hold what a shell would act on: a quote, a command separator, both forms of
    // command substitution and a line end. The empty name must still arrive as an argument and not
    // vanish.
    for (const std::string name : {"ad'min", "a;reboot", "$(reboot)", "a\nroot", "`reboot`", ""}) {
        SCOPED_TRACE(name);
        CallLog log;
        const LogCapture lines;
        hub.faces().accounts.CheckUserAndPassword(name, sampleHash());
        // The name has to be one element of the argument list. Had a shell read "a;reboot", the
        // log would show adduser with "a" and then a separate call of reboot. adduser refuses each
        // of these names, so the account's creation stops there and the files stay equal.
        EXPECT_EQ((CallLog::Calls{{"adduser", "-D", "-s", "/bin/sh", name}}), log.calls());
        // (A line end in the name spreads the log line over two.)
        EXPECT_NE(std::string::npos, lines.text().find("Failed to create user " + name + "."));
        EXPECT_EQ(passwdBefore, *readFile(kPasswd));
        EXPECT_EQ(shadowBefore, *readFile(kShadow));
    }
}

TEST_F(AccountsTest, AnAccountWithAnOddNameHasOnlyItsOwnLinesChangedAndRemoved) {
    // adduser would refuse this name, so the test writes the account's lines into both files
    // itself.
    const std::string name = "o'k;$(reboot)";
    writeFile(kPasswd, *readFile(kPasswd) + name + ":x:1001:1001::/home/x:/bin/sh\n");
    const std::string shadowBefore = *readFile(kShadow);
    writeFile(kShadow, shadowBefore + name + ":!:1:0:99999:7:::\n");
    // A line whose name merely begins like it stays.
    writeFile(kShadow, *readFile(kShadow) + name + "x:!:1:0:99999:7:::\n");

    // The account is already in the passwd file, so this call goes straight to setting the
    // password.
    hub.faces().accounts.CheckUserAndPassword(name, sampleHash());
    // Two fields of the account's line change: "!" becomes the hash and the 1 after it becomes
    // 10933. The line of the longer name keeps its "!" and 1, so a name must match up to its
    // colon, not just as a beginning.
    EXPECT_EQ(shadowBefore + name + ":" + sampleHash() + ":10933:0:99999:7:::\n" + name +
                  "x:!:1:0:99999:7:::\n",
              *readFile(kShadow));

    CallLog log;
    const LogCapture lines;
    hub.faces().accounts.DeleteSystemUser(name);
    EXPECT_EQ((CallLog::Calls{{"deluser", name}}), log.calls());
    EXPECT_TRUE(lines.has("debug", "User " + name + " deleted successfully."));
    // The longer name was added to the shadow file only, so here the name may be searched for in
    // the whole file.
    EXPECT_EQ(std::string::npos, readFile(kPasswd)->find(name));
    // deluser has taken out exactly one line; the one that begins with the same name and an "x" is
    // still there.
    EXPECT_EQ(shadowBefore + name + "x:!:1:0:99999:7:::\n", *readFile(kShadow));
}

TEST_F(AccountsTest, WhatIsLeftAloneAndWhatFails) {
    // The account is created before the call log and the copies of the files are taken, so its own
    // tool calls and changes do not count in the checks at the end.
    hub.faces().accounts.CheckUserAndPassword("installer", sampleHash());
    const std::string shadowBefore = *readFile(kShadow);
    const std::string configBefore = *readFile(kSshdConfig);
    CallLog log;
    const LogCapture lines;

    // An existing account keeps its password and the configuration is not looked at.
    hub.CreateSystemUser("installer", hashPassword("other"));
    EXPECT_TRUE(lines.has("debug", "User installer already exists."));
    // A text that is no stored hash never reaches the password file.
    hub.faces().accounts.ModifySystemUserPassword("installer", "plain text");
    // This text begins with a valid hash, but its colons and its line end would close the field
    // and start a new line for root. The hash must therefore be checked as a whole, not by its
    // beginning.
    hub.faces().accounts.ModifySystemUserPassword("installer", sampleHash() + ":0:\nroot");
    EXPECT_TRUE(lines.has("error", "Failed to generate hashed password for user installer."));
    // An account the password file lacks.
    hub.faces().accounts.ModifySystemUserPassword("nobody-here", sampleHash());
    EXPECT_TRUE(lines.has("error", "Failed to modify password for user nobody-here. 1"));
    // Deleting a missing account runs no tool.
    hub.faces().accounts.DeleteSystemUser("nobody-here");
    EXPECT_TRUE(lines.has("debug", "User nobody-here does not exist."));

    // One check at the end covers all the calls above: none of them may run a tool or change
    // either file.
    EXPECT_EQ(CallLog::Calls{}, log.calls());
    EXPECT_EQ(shadowBefore, *readFile(kShadow));
    EXPECT_EQ(configBefore, *readFile(kSshdConfig));
}

TEST_F(AccountsTest, MatchUserLineAfterTheMarker) {
    const char* kNotFound =
        "Marker '# velmor_user_name' followed by a modifiable 'Match User <username>' line was "
        "not found.";
    // A null expected text means that the file must stay as it is. found tells whether the line
    // was there to change, and so whether the error about the marker must be absent. In the second
    // case the spaces around the name are dropped: "Match User  admin  " becomes "Match User
    // installer".
    struct Case {
        const char* config;
        const char* expected;
        bool found;
    } cases[] = {
        // Blank and comment lines may stand between; the indentation stays.
        {"# velmor_user_name\n\n# who logs in\n  Match User admin\n",
         "# velmor_user_name\n\n# who logs in\n  Match User installer\n", true},
        {"\t # velmor_user_name \nMatch User  admin  \n",
         "\t # velmor_user_name \nMatch User installer\n", true},
        // Any other line ends the search.
        {"# velmor_user_name\nPort 22\nMatch User admin\n", nullptr, false},
        // No name to replace.
        {"# velmor_user_name\nMatch User\n", nullptr, false},
        // Only the line after the first marker.
        {"# velmor_user_name\nMatch User a\n# velmor_user_name\nMatch User b\n",
         "# velmor_user_name\nMatch User installer\n# velmor_user_name\nMatch User b\n", true},
        {"Match User admin\n", nullptr, false},
        // The last line gets its line end.
        {"# velmor_user_name\nMatch User admin", "# velmor_user_name\nMatch User installer\n",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        writeFile(kSshdConfig, c.config);
        // Taken after the test's own write, so a different number later can only come from the
        // call.
        const ino_t before = inodeOf(kSshdConfig);
        const LogCapture lines;
        // The result is true even where no line was found: it does not tell that a name was
        // replaced. Only the error line in the log tells those cases apart.
        EXPECT_TRUE(hub.ModifySystemUserSSHConfig("installer"));
        EXPECT_EQ(c.expected ? c.expected : c.config, *readFile(kSshdConfig));
        EXPECT_EQ(!c.found, lines.has("error", kNotFound));
        // Left as it was: not written at all.
        if (!c.expected) {
            EXPECT_EQ(before, inodeOf(kSshdConfig));
        }
    }

    // A Match line without a name gives a line of its own in the log, besides the error checked in
    // the loop.
    writeFile(kSshdConfig, "# velmor_user_name\nMatch User\n");
    const LogCapture lines;
    hub.ModifySystemUserSSHConfig("installer");
    EXPECT_TRUE(lines.has("info", "Warning: Found 'Match User' line but no username follows."));

    // A line end in the name would add a line of its own to the configuration.
    writeFile(kSshdConfig, "# velmor_user_name\nMatch User admin\n");
    // Unlike a missing marker, a name with a line end makes the call return false, and the file
    // keeps its old name.
    EXPECT_FALSE(hub.ModifySystemUserSSHConfig("x\nForceCommand /bin/sh"));
    EXPECT_EQ("# velmor_user_name\nMatch User admin\n", *readFile(kSshdConfig));

    // A configuration that cannot be opened is the other case that returns false.
    unlink(kSshdConfig);
    const LogCapture missing;
    EXPECT_FALSE(hub.ModifySystemUserSSHConfig("installer"));
    EXPECT_TRUE(
        missing.has("error", "Error: Could not open file /etc/ssh/sshd_config for reading."));
}

TEST_F(AccountsTest, DeviceNameAndServiceSwitchesAreStored) {
    KeepFile name(kDeviceName);
    // The second round clears the name: the empty text has to replace the first one in the hub's
    // record, in the database and in the file, which must still exist to be read.
    for (const std::string text : {"Hall 2 amp", ""}) {
        EXPECT_EQ(0, hub.faces().accounts.setDeviceName(text));
        EXPECT_EQ(text, hub.faces().device.GetSystemSetting().devicename);
        EXPECT_EQ(text, settingsdb::cell("SELECT devicename FROM systemsetting WHERE id=0;"));
        EXPECT_EQ(text, *readFile(kDeviceName));
    }

    const LogCapture lines;
    EXPECT_EQ(0, hub.faces().accounts.SetSshEnabled("disabled"));
    EXPECT_EQ(0, hub.faces().accounts.SetTelnetEnabled("disabled"));
    // Each switch is checked twice, in the record the hub holds and in the database row, since a
    // setter could change one without the other.
    EXPECT_EQ("disabled", hub.faces().accounts.GetSshSetting().enabled);
    EXPECT_EQ("disabled", hub.faces().accounts.GetTelnetSetting().enabled);
    EXPECT_EQ("disabled", settingsdb::cell("SELECT enabled FROM ssh_setting WHERE id=0;"));
    EXPECT_EQ("disabled", settingsdb::cell("SELECT enabled FROM telnet_setting WHERE id=0;"));
    EXPECT_TRUE(lines.has("debug", "set ssh disabled"));
    EXPECT_TRUE(lines.has("debug", "set telnet disabled"));
}

}  // namespace
