#pragma once

#include "interfaces/web/configure.h"

// The web command "login": checks the user name and password against the stored account and
// hands the page a login token of its own. Five failures in a row lock the account for 30
// seconds; each further five without a success lock it twice as long as the last time, up to
// 15 minutes; a lock time ahead of the clock counts from the login that finds it. A correct login
// with the factory credentials gets a token (errcode 403) that opens only the account commands: the
// page is to change them first. Its answer goes to the asking page only.
class LoginConfigure : public Configure {
public:
    using Configure::Configure;

    // Adds nothing: 0.
    int GetConfigure(cJSON* response) override;
    // Always 0. A request without a text "username" or "password" is answered as a wrong one
    // is, but changes nothing.
    int SetConfigure(cJSON* request, cJSON* response) override;
};
