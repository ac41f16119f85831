#pragma once

#include "interfaces/web/configure.h"

// The web command "logout": revokes the token the request carries.
class LogoutConfigure : public Configure {
public:
    using Configure::Configure;

    // Adds nothing: 0.
    int GetConfigure(cJSON* response) override;
    // "errcode" 200 when the token was one of a full login, 405 for one of a factory-credential
    // login; the token is revoked either way. 0.
    int SetConfigure(cJSON* request, cJSON* response) override;
};
