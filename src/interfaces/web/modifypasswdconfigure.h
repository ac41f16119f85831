#pragma once

#include "interfaces/web/configure.h"

// The web command "password": changes the account's password, and the system login user's
// with it. Every login token but the changer's is revoked.
class ModifyPasswdConfigure : public Configure {
public:
    using Configure::Configure;

    // Adds nothing: 0.
    int GetConfigure(cJSON* response) override;
    // "errcode" 200 when changed, 400 for a wrong "old_password" (then -1), 405 for the same
    // password; an empty new password changes nothing and adds no "errcode". "password" is
    // required. 0.
    int SetConfigure(cJSON* request, cJSON* response) override;
};
