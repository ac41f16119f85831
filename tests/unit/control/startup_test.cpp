// Pieces of the hub's start-up: the web page's model mark, the login token, stored passwords,
// the signal relay, and the helpers behind the account files.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "../deadline.h"
#include "control/shadowfile.h"
#include "control/signalrelay.h"
#include "foundation/textfile.h"
#include "hubtest.h"

namespace {

constexpr const char* kPage = "/usr/html/velmor_z100_web/index.html";
// The strap is read through a sysfs path, which the tests write like an ordinary file.
constexpr const char* kModelStrap = "/sys/class/gpio/gpio134/value";

// The model strap of the model given (0 Z100, 1 Z200), as the start-up reads it.
void strapModel(SystemControl& hub, int modelType) {
    // The level is inverted: a high pin, "1", means model 0 and a low pin, "0", means model 1.
    writeFile(kModelStrap, modelType == 0 ? "1\n" : "0\n");
    // The hub keeps the model it read last, so a new level counts only after this check.
    hub.VelmorModelCheck();
    // A fatal assertion leaves only this helper, which must return void for it; the calling test
    // goes on.
    ASSERT_EQ(modelType, hub.faces().device.GetModelType());
}
// The element up to the point where the model name goes. It is matched as it stands, attributes
// and spaces included.
const std::string kTag = R"(<div id="device_sku" style="display: none;">)";

// Polls every 10 ms and returns as soon as the condition holds, so the ten seconds are spent only
// on a failure. The steady clock keeps a change of the system time from stretching or cutting the
// wait.
bool waitFor(const std::function<bool()>& condition) {
    const auto deadline = deadlineIn(std::chrono::seconds(10));
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(StartupTest, WebPageModelMark) {
    KeepFile page(kPage);
    KeepFile strap(kModelStrap);
    SystemControl& hub = SystemControl::getInstance();
    // The rows fix where the mark goes: before the closing tag that follows the element, not an
    // earlier one on the same line. An element that already holds a name keeps it, even the other
    // model's. A page that is written ends in a newline, added if it was missing.
    struct Case {
        int modelType;
        std::string page;
        std::string expected;  // empty: left as it was, not written
        // True also when nothing had to be written; false means the page has no such element or
        // cannot be read.
        bool result;
    } cases[] = {
        {0, "<body>\n" + kTag + "</div>\n</body>", "<body>\n" + kTag + "Z100</div>\n</body>\n",
         true},
        {1, "<p>x</div>" + kTag + "</div>\n", "<p>x</div>" + kTag + "Z200</div>\n", true},
        {0, kTag + "Z200</div>\n", "", true},
        {1, kTag + "Z100</div>\n", "", true},
        // The element's line must hold its closing tag.
        {0, kTag + "\n</div>\n", "", true},
        {0, "<div id=\"app\"></div>\n", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        // Comes before the edit, since the mark is taken from the model the hub holds by then.
        strapModel(hub, c.modelType);
        writeFile(kPage, c.page);
        // Equal text alone would not show whether the page was rewritten with the same content; a
        // replaced file has another inode.
        const ino_t before = inodeOf(kPage);
        EXPECT_EQ(c.result, hub.modifyHtmlFile(kPage));
        EXPECT_EQ(c.expected.empty() ? c.page : c.expected, *readFile(kPage));
        if (c.expected.empty()) {
            EXPECT_EQ(before, inodeOf(kPage));
        }
    }
    // The hub is one instance for the whole process, so a model left at 1 would stay in it after
    // this test.
    strapModel(hub, 0);
    unlink(kPage);
    EXPECT_FALSE(hub.modifyHtmlFile(kPage));
}

TEST(StartupTest, PasswordsStoredInTheClearBecomeHashes) {
    freshHub();
    // Written straight into the database, past the hub's setters, so that loading finds texts that
    // were never hashed.
    settingsdb::exec(
        "UPDATE usersetting SET passwd='old secret';"
        "UPDATE ssh_setting SET password='ssh secret';"
        "UPDATE telnet_setting SET password='';");
    // Set up before the load, so it sees whatever the conversion logs.
    const LogCapture lines;
    SystemControl& hub = SystemControl::getInstance();
    hub.LoadSettings();

    const std::string userHash = settingsdb::cell("SELECT passwd FROM usersetting;");
    const std::string sshHash = settingsdb::cell("SELECT password FROM ssh_setting;");
    // A salted hash has no fixed text to compare with, so the password is verified against it.
    EXPECT_TRUE(verifyPassword("old secret", userHash));
    EXPECT_TRUE(verifyPassword("ssh secret", sshHash));
    // The new hash must reach the hub's record as well as the database, or the two would disagree
    // until the next load.
    EXPECT_EQ(userHash, hub.faces().accounts.GetUserRecord().passwd);
    EXPECT_EQ(sshHash, hub.faces().accounts.GetSshSetting().password);
    // An empty text is left: it matches no password.
    EXPECT_EQ("", settingsdb::cell("SELECT password FROM telnet_setting;"));
    // The word "secret" is part of both passwords, so one search covers them; the hashes must stay
    // out of the log too.
    for (const std::string& secret : {std::string("secret"), userHash, sshHash})
        EXPECT_EQ(std::string::npos, lines.text().find(secret)) << secret;

    // Hashes stay as they are.
    hub.LoadSettings();
    // Hashing the hash again would change the cell and shut out the real password.
    EXPECT_EQ(userHash, settingsdb::cell("SELECT passwd FROM usersetting;"));
}

TEST(StartupTest, SignalsAreHandledOnAThreadOfTheirOwn) {
    SystemControl& hub = freshHub();
    // Must succeed before any signal is raised: by default SIGTERM and SIGUSR1 each end the
    // process, and the test with it.
    ASSERT_EQ(0, SignalRelay::getInstance().Install(hub, {SIGTERM, SIGUSR1}));
    const LogCapture lines;
    raise(SIGTERM);
    // The signal is handled on another thread, so its log line may come after raise() has
    // returned.
    EXPECT_TRUE(waitFor([&] { return lines.has("info", "unsupport signal:15"); }));

    // SIGUSR1 reads the interface again: a new address shows in the hub.
    hub.faces().network.UpdateNetworkInfo();
    // The new address is added before the old one goes, so the interface is not left without one.
    // This needs the rights to change eth0.
    ASSERT_EQ(0, std::system("ip addr add 192.168.7.50/24 dev eth0 && "
                             "ip addr del 192.168.1.100/24 dev eth0"));
    raise(SIGUSR1);
    // Kept in a variable and checked only after the interface is restored, so a failure does not
    // leave the new address behind.
    const bool refreshed =
        waitFor([&] { return hub.faces().network.GetNetworkInfo().ipAddress == "192.168.7.50"; });
    // The default route is set again because removing an address can take the routes that depend
    // on it along.
    std::system(
        "ip addr add 192.168.1.100/24 dev eth0 && ip addr del 192.168.7.50/24 dev eth0 && "
        "ip route replace default via 192.168.1.1 dev eth0");
    EXPECT_TRUE(refreshed);
    EXPECT_TRUE(lines.has("info", "eth0 connect signal:10"));
}

// Names are compared whole and literally: "admin" matches neither "admin2" nor "xadmin" nor a line
// without a colon, the dot in "a.b" is no wildcard, and an empty name matches nothing. A match
// replaces the second and third fields and keeps the rest.
TEST(StartupTest, ShadowLinesAreEditedLiterally) {
    const std::string hash = sampleHash();
    struct Case {
        std::string shadow;
        std::string user;
        std::string expected;
        int matched;
    } cases[] = {
        {"root::1:0:::\nadmin:!:2:0:99999:7:::\n", "admin",
         "root::1:0:::\nadmin:" + hash + ":10933:0:99999:7:::\n", 1},
        {"admin2:!:2\nxadmin:!:2\nadmin", "admin", "admin2:!:2\nxadmin:!:2\nadmin", 0},
        {"a.b:!:2\naxb:!:2\n", "a.b", "a.b:" + hash + ":10933\naxb:!:2\n", 1},
        {":!:2\n", "", ":!:2\n", 0},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.shadow);
        // The text is edited in place and the number of matched lines returned, which is why the
        // loop takes its cases by non-const reference.
        EXPECT_EQ(c.matched, setShadowPassword(c.shadow, c.user, hash, "10933"));
        EXPECT_EQ(c.expected, c.shadow);
    }

    EXPECT_TRUE(isPasswordHash(hash));
    // A SHA-512 crypt hash ends in 86 characters of digest; the optional rounds part before the
    // salt is accepted.
    EXPECT_TRUE(isPasswordHash("$6$rounds=5000$salt$" + hash.substr(hash.size() - 86)));
    // Near misses count as plain text: another scheme, a digest one character short, and a
    // trailing colon or newline, either of which would break the line of a shadow file.
    for (const std::string& text :
         {std::string(), std::string("plain"), std::string("$1$salt$hash"), hash + ":",
          hash.substr(0, hash.size() - 1), hash + "\n"})
        EXPECT_FALSE(isPasswordHash(text)) << text;
}

TEST(StartupTest, FilesAreReplacedWholeAndOnlyWhenTheyChange) {
    const std::string path = "/tmp/replace-test";
    writeFile(path, "old\n");
    // A mode that differs from what a new file gets under the usual umask, so the later check
    // shows it was carried over.
    chmod(path.c_str(), 0640);
    const ino_t before = inodeOf(path.c_str());
    EXPECT_EQ(FileReplace::Unchanged, replaceTextFile(path, "old\n"));
    // The same inode: equal content leaves the file untouched.
    EXPECT_EQ(before, inodeOf(path.c_str()));
    EXPECT_EQ(FileReplace::Written, replaceTextFile(path, "new\n"));
    EXPECT_EQ("new\n", *readFile(path));
    struct stat info {};
    stat(path.c_str(), &info);
    // The mask drops the file type bits and keeps the permissions.
    EXPECT_EQ(0640u, info.st_mode & 07777);
    // A write in place would keep the inode; a new one shows that another file took over the path.
    EXPECT_NE(before, info.st_ino);
    EXPECT_EQ(FileReplace::Failed, replaceTextFile("/no/such/dir/file", "x"));
    unlink(path.c_str());
}

}  // namespace
