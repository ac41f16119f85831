/*
 * Carries account and device settings from the program into the Linux system and answers queries
 * about them. For a login, CheckUserAndPassword is the entry: an existing account gets only a new
 * password hash, while a missing one is created, written into the sshd configuration and given its
 * hash, in that order. The configuration and the shadow file are edited as text in memory and then
 * replaced. The SSH, telnet and user settings live in the shared accounts member, where the SSH
 * state also decides whether sshd restarts after a creation.
 */
#include "control/systemcontrol.h"

#include <pwd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "control/constants.h"
#include "control/shadowfile.h"
#include "foundation/constants.h"
#include "foundation/logging.h"
#include "foundation/shellcommand.h"
#include "foundation/sqlite3base.h"
#include "foundation/textfile.h"
#include "foundation/tools.h"

namespace {

struct FileCloser {
    void operator()(FILE* file) const { fclose(file); }
};

// Spaces and tabs inside the text stay. For "  ab " the first kept index is 2 and the last is 3,
// so substr(2, 2) gives "ab".
std::string trimBlanks(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    // Text of blanks alone has no first index to cut from, so it ends here as an empty string.
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A text shorter than the prefix compares unequal, so no length check is needed first.
bool startsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// A name with a control character (a line end above all) would add lines to the server's
// configuration.
bool fitsConfigLine(const std::string& userName) {
    for (const char c : userName) {
        // Where char is signed, the byte 0xC3 of a UTF-8 name would be -61 and count as below
        // 0x20. The cast makes it 195, so such names pass.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return false;
    }
    return true;
}

}  // namespace

int SystemControl::setDeviceName(const std::string& name) {
    LOG_DEBUG("setDeviceName");
    // The store comes first: if it fails, the device name file keeps its old content.
    if (!systemSettings.store(&SystemSetting::devicename, name))
        return kNotStored;
    // The "e" mode closes the descriptor on exec, so commands started meanwhile do not inherit it.
    // The result of this method depends on the store alone, and the name is written without a line
    // end.
    if (std::unique_ptr<FILE, FileCloser> file{fopen(kDeviceNameFile, "we")})
        fwrite(name.data(), 1, name.size(), file.get());
    return 0;
}

SystemSetting SystemControl::GetSystemSetting() {
    return systemSettings.get();
}

void SystemControl::UpdateSerialNumber(const std::string& serialNumber) {
    systemSettings.hold(&SystemSetting::serialnumber, serialNumber);
}

void SystemControl::UpdateMacAddress(const std::string& address) {
    systemSettings.hold(&SystemSetting::macaddress, address);
}

bool SystemControl::IsSystemUserExist(const std::string& userName) {
    struct passwd entry {};
    struct passwd* found = nullptr;
    std::vector<char> buffer(4096);
    // getpwnam_r also returns 0 when there is no such account and then leaves found null, so both
    // tests are needed. A lookup error counts as "does not exist".
    return getpwnam_r(userName.c_str(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
           found != nullptr;
}

void SystemControl::CheckUserAndPassword(const std::string& userName,
                                         const std::string& passwordHash) {
    const bool exists = IsSystemUserExist(userName);
    LOG_DEBUG(" ============= Is '%s' user exist: %s", userName.c_str(), exists ? "Yes" : "No");
    if (exists) {
        LOG_INFO("setting the password of user '%s'", userName.c_str());
        ModifySystemUserPassword(userName, passwordHash);
        return;
    }
    LOG_INFO("creating user '%s'", userName.c_str());
    CreateSystemUser(userName, passwordHash);
    // CreateSystemUser returns nothing, so a second lookup shows whether the account is there.
    if (!IsSystemUserExist(userName))
        LOG_ERROR(" ============= Failed to create user '%s'.", userName.c_str());
    // The server reads its new "Match User" line only when it starts again.
    if (accounts.ssh.read([](const SshSetting& ssh) { return ssh.enabled; }) == "enabled")
        Tools::RestartSshd();
}

// The account must exist before its password is set, because setShadowPassword needs a line to
// change. A failed configuration edit does not stop the password step.
void SystemControl::CreateSystemUser(const std::string& userName, const std::string& passwordHash) {
    if (IsSystemUserExist(userName)) {
        LOG_DEBUG("User %s already exists.", userName.c_str());
        return;
    }
    if (runShellCommand(kAddUserCommand, {userName}) != 0) {
        LOG_ERROR("Failed to create user %s.", userName.c_str());
        return;
    }
    ModifySystemUserSSHConfig(userName);
    ModifySystemUserPassword(userName, passwordHash);
}

void SystemControl::ModifySystemUserPassword(const std::string& userName,
                                             const std::string& passwordHash) {
    // The stored hash goes into the account as it is: no password passes a command line.
    if (!isPasswordHash(passwordHash)) {
        LOG_ERROR("Failed to generate hashed password for user %s.", userName.c_str());
        return;
    }
    std::string shadow;
    // 0 means the hash is in place, 1 that the shadow text has no line for the user, and -1 that
    // the file could not be read or replaced. The file is replaced only after a line was changed
    // in memory.
    int status = 0;
    if (!readTextFile(kShadowPath, shadow)) {
        status = -1;
    } else if (setShadowPassword(shadow, userName, passwordHash, kPasswordChangeDay) == 0) {
        status = 1;  // no line of the account
    } else if (replaceTextFile(kShadowPath, shadow) == FileReplace::Failed) {
        status = -1;
    }
    if (status != 0)
        LOG_ERROR("Failed to modify password for user %s. %d", userName.c_str(), status);
    else
        LOG_INFO("the password of user %s is set", userName.c_str());
}

// Copies the configuration line by line and puts the name into the first user line that follows
// the marker. The result tells whether the file is in the wanted state on disk or was written, not
// whether such a line was found; that case is only logged.
bool SystemControl::ModifySystemUserSSHConfig(const std::string& userName) {
    LOG_INFO("modify sshd_config for user: %s", userName.c_str());
    if (!fitsConfigLine(userName)) {
        LOG_ERROR("user name with a control character left out of %s", kSshdConfigPath);
        return false;
    }
    std::string config;
    if (!readTextFile(kSshdConfigPath, config)) {
        LOG_ERROR("Error: Could not open file %s for reading.", kSshdConfigPath);
        return false;
    }

    std::string edited;
    // True from the marker until the next line that is neither blank nor a comment; only such a
    // line may be rewritten.
    bool armed = false;
    // Limits the edit to one line, even if the marker occurs again.
    bool done = false;
    for (size_t start = 0; start < config.size();) {
        // The last line may lack a line end. For "a\nb" the second search finds nothing, end
        // becomes 3 and start 4, which ends the loop. The copy is "a\nb\n", so it differs from the
        // original and is written.
        const size_t end = std::min(config.find('\n', start), config.size());
        const std::string line = config.substr(start, end - start);
        start = end + 1;
        const std::string trimmed = trimBlanks(line);
        if (trimmed == kSshdUserMarker) {
            LOG_DEBUG("Found marker: %s", kSshdUserMarker);
            edited += line + "\n";
            armed = true;
        } else if (armed && !done && startsWith(trimmed, kSshdMatchUser)) {
            LOG_INFO("Found line with user prefix: %s", kSshdMatchUser);
            const std::string current =
                trimBlanks(trimmed.substr(std::char_traits<char>::length(kSshdMatchUser)));
            if (!current.empty()) {
                // The indentation is kept and everything after the prefix is replaced: two blanks,
                // the prefix and "old" become two blanks, the prefix and the new name.
                edited += line.substr(0, line.find_first_not_of(" \t")) + kSshdMatchUser + " " +
                          userName + "\n";
                LOG_INFO("modify Match User line to: %s %s", kSshdMatchUser, userName.c_str());
                done = true;
            } else {
                edited += line + "\n";
                LOG_INFO("Warning: Found '%s' line but no username follows.", kSshdMatchUser);
            }
            armed = false;
        } else {
            edited += line + "\n";
            // Blank lines and comments may stand between the marker and the user line. Any other
            // line ends the search until the next marker.
            if (armed && !trimmed.empty() && trimmed[0] != '#')
                armed = false;
        }
    }
    if (!done)
        LOG_ERROR("Marker '%s' followed by a modifiable '%s <username>' line was not found.",
                  kSshdUserMarker, kSshdMatchUser);

    // Unchanged: no remount and no write.
    if (edited == config)
        return true;
    // A failed remount is only logged; the replacement is still tried and its outcome decides the
    // result.
    if (runShellCommand(kRemountRw) != 0)
        LOG_ERROR("cannot remount the root file system read-write: %s", kRemountRw);
    const bool written = replaceTextFile(kSshdConfigPath, edited) != FileReplace::Failed;
    if (!written)
        LOG_ERROR("Error: Could not open file %s for writing.", kSshdConfigPath);
    // Runs after a failed write too, so that the root file system is not left writable.
    if (runShellCommand(kRemountRo) != 0)
        LOG_ERROR("cannot remount the root file system read-only: %s", kRemountRo);
    return written;
}

void SystemControl::DeleteSystemUser(const std::string& userName) {
    if (!IsSystemUserExist(userName)) {
        LOG_DEBUG("User %s does not exist.", userName.c_str());
        return;
    }
    if (runShellCommand(kDeleteUserTool, {userName}) != 0)
        LOG_ERROR("Failed to delete user %s.", userName.c_str());
    else
        LOG_DEBUG("User %s deleted successfully.", userName.c_str());
}

// Success means the change was committed. CheckUserAndPassword compares this value with exactly
// "enabled", so any other spelling counts as off there.
int SystemControl::SetSshEnabled(const std::string& enabled) {
    LOG_DEBUG("set ssh %s", enabled.c_str());
    return StoredChange().set(accounts.ssh, &SshSetting::enabled, enabled).commit() ? 0
                                                                                    : kNotStored;
}

int SystemControl::SetTelnetEnabled(const std::string& enabled) {
    LOG_DEBUG("set telnet %s", enabled.c_str());
    return StoredChange().set(accounts.telnet, &TelnetSetting::enabled, enabled).commit()
               ? 0
               : kNotStored;
}

UserRecord SystemControl::GetUserRecord() const {
    return accounts.user.get();
}

SshSetting SystemControl::GetSshSetting() const {
    return accounts.ssh.get();
}

TelnetSetting SystemControl::GetTelnetSetting() const {
    return accounts.telnet.get();
}

// The database is updated before the record in memory, so a failed update leaves GetUserRecord
// returning the previous one.
int SystemControl::SetUserRecord(const UserRecord& user) {
    if (!Sqlite3Base::GetInstance().updateUserSetting(user))
        return kNotStored;
    accounts.user.set(user);
    return 0;
}

// Unlike SetUserRecord, this makes no database update and has no failure to report.
void SystemControl::KeepUserRecord(const UserRecord& user) {
    accounts.user.set(user);
}

bool SystemControl::WebUserLoggedIn() const {
    return accounts.webUserLoggedIn();
}
