#pragma once

#include <string>

#include "foundation/settingrecords.h"

class AccountsControl;
struct cJSON;

// The web account shared by the account commands: its record, kept in the hub and the
// settings database, and the login tokens that changes to it revoke.

// A copy of the hub's record.
UserRecord webUser(AccountsControl& accounts);
// Stores the record in the database, then in the hub. Its logged-in flag is set while a token
// of a full login is held, whatever the copy said; a change of that flag alone is only held.
// False, the hub's record unchanged, when the database refused it.
bool saveWebUser(AccountsControl& accounts, UserRecord user);
// The record in the hub only, for what must hold even when the database cannot store it: a
// failed login's count (a lock-out that a full disk would otherwise lift) and the logged-in
// flag, which every start clears anyway.
void keepWebUser(AccountsControl& accounts, UserRecord user);
// The request's "token" (key in any letter case), or empty when it has none.
std::string requestToken(const cJSON* request);
// A name the account may take: 1 to 32 letters, digits, '_', '-' and '.', not starting with
// '-'. It becomes a system account and a line of the SSH server's configuration.
bool isAcceptableUserName(const std::string& name);
