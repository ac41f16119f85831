#pragma once

#include <string>

#include "control/notstored.h"
#include "foundation/settingrecords.h"

// The device's name, the login accounts and the remote-access switches as the ports change and
// read them (systemcontrol_accounts.cpp). A password arrives as the stored SHA-512 crypt text
// (foundation/passwordhash.h), never in the clear; it is written to "/etc/shadow" as it is.
class AccountsControl {
public:
    virtual ~AccountsControl() = default;

    virtual int setDeviceName(const std::string& name) = 0;
    virtual bool IsSystemUserExist(const std::string& userName) = 0;
    // The account exists afterwards, with this password.
    virtual void CheckUserAndPassword(const std::string& userName,
                                      const std::string& passwordHash) = 0;
    virtual void ModifySystemUserPassword(const std::string& userName,
                                          const std::string& passwordHash) = 0;
    virtual void DeleteSystemUser(const std::string& userName) = 0;
    // Store the switch only; the callers start and stop the services. These three: 0, or
    // kNotStored (nothing changed).
    virtual int SetSshEnabled(const std::string& enabled) = 0;
    virtual int SetTelnetEnabled(const std::string& enabled) = 0;
    // Copies of the records.
    virtual UserRecord GetUserRecord() const = 0;
    virtual SshSetting GetSshSetting() const = 0;
    virtual TelnetSetting GetTelnetSetting() const = 0;
    // Stores the web account's record, then holds it: 0, or kNotStored (nothing changed).
    virtual int SetUserRecord(const UserRecord& user) = 0;
    // Holds the record without storing it: what must hold even when the database cannot store
    // it (a failed login's count, the logged-in flag).
    virtual void KeepUserRecord(const UserRecord& user) = 0;
    // A web user is logged in.
    virtual bool WebUserLoggedIn() const = 0;
};
