#pragma once

#include "interfaces/web/configure.h"

// The web command "user_name": renames the account, and with it the system login user and the
// SSH server's "Match User" line. Every login token but the changer's is revoked.
class ModifyUsernameConfigure : public Configure {
public:
    using Configure::Configure;

    // Adds nothing: 0.
    int GetConfigure(cJSON* response) override;
    // Echoes the requested "username" (required) with "errcode" 200 when renamed, 407 for the
    // current name. A name the account may not take (isAcceptableUserName), or one of another
    // system account, changes nothing and adds no "errcode", as an empty one. 0.
    int SetConfigure(cJSON* request, cJSON* response) override;
};
