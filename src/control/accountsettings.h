#pragma once

#include <string>

#include "control/guarded.h"
#include "foundation/settingrecords.h"

// The login account (the web pages' user, which is also the system account) and the remote
// access services that check their own user: SSH and the telnet port. Each record with its own
// lock.
class AccountSettings {
public:
    Guarded<UserRecord> user;
    Guarded<SshSetting> ssh;
    Guarded<TelnetSetting> telnet;

    // A new device's service records; their passwords stay empty until the stored ones load.
    void setDefaults();
    // The records as the settings database holds them.
    void load();
    // Passwords that older firmware stored in the clear become crypt texts, in the database and
    // the records.
    void hashStoredPasswords();
    // A web user is logged in.
    bool webUserLoggedIn() const;
};
