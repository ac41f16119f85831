/*
 * Fills the account records with defaults or with what the settings database holds, and replaces
 * passwords kept as plain text with their hashes. Hashing reads the records in memory, not the
 * database, so load has to run before hashStoredPasswords for the stored passwords to be
 * converted.
 */
#include "control/accountsettings.h"

#include "control/guardedload.h"
#include "control/shadowfile.h"
#include "control/storedchange.h"
#include "foundation/logging.h"
#include "foundation/passwordhash.h"
#include "foundation/settingtables.h"
#include "foundation/sqlite3base.h"

namespace {

// Copies the password out first and hashes the copy, so the record is not held during the hashing.
// A second run finds the hash, which isPasswordHash recognises, and changes nothing.
template <class Record>
void hashStoredPassword(Guarded<Record>& record, std::string Record::*password) {
    const char* table = recordTable<Record>().name;
    const std::string text = record.read([&](const Record& stored) { return stored.*password; });
    // An empty text is no password anyone set: it stays, and refuses every login.
    if (text.empty() || isPasswordHash(text))
        return;
    const std::string hash = hashPassword(text);
    if (hash.empty()) {
        LOG_ERROR("no randomness to hash the password of %s", table);
        return;
    }
    // Where the database cannot store it, the hash is held all the same: logins check it.
    if (!StoredChange().set(record, password, hash).commit()) {
        // The database still has the old text here, so a later load brings it back and the hashing
        // has to be run again.
        record.write([&](Record& held) { held.*password = hash; });
        return;
    }
    LOG_INFO("the password of %s is now kept as a hash", table);
}

}  // namespace

// The user record has no default here and keeps what it holds.
void AccountSettings::setDefaults() {
    telnet.set(recordTable<TelnetSetting>().defaultRecord(0));
    ssh.set(recordTable<SshSetting>().defaultRecord(0));
}

void AccountSettings::load() {
    Sqlite3Base& db = Sqlite3Base::GetInstance();
    loadGuarded(user, [&db](UserRecord& stored) { db.readUserSetting(stored); });
    loadGuarded(ssh, [&db](SshSetting& stored) { db.readSshTable(stored); });
    loadGuarded(telnet, [&db](TelnetSetting& stored) { db.readTelnetTable(stored); });
}

void AccountSettings::hashStoredPasswords() {
    hashStoredPassword(user, &UserRecord::passwd);
    hashStoredPassword(ssh, &SshSetting::password);
    hashStoredPassword(telnet, &TelnetSetting::password);
}

bool AccountSettings::webUserLoggedIn() const {
    // Any status other than 0 counts as logged in.
    return user.read([](const UserRecord& record) { return record.status != 0; });
}
