#pragma once

#include "interfaces/web/configure.h"

// The web command "login": checks the user name and password against the stored account and
// hands out the login token; five failures in a row lock the account for 30 seconds. A
// correct login with the factory credentials gets the token (errcode 403) but does not log
// in: the page is to change them first. Its answer goes to the asking page only.
class LoginConfigure : public Configure {
public:
    // Adds nothing: 0.
    int GetConfigure(cJSON* response) override;
    // Always 0; "username" and "password" are required.
    int SetConfigure(cJSON* request, cJSON* response) override;
};
