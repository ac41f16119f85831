/*
 * Ends one page's login: the token of the request is classified, then revoked, and the answer
 * tells whether it had come from a full login. After a full login the account record is saved
 * again, or kept in the hub when it cannot be stored.
 */
#include "interfaces/web/logoutconfigure.h"

#include <string>

#include <cjson/cJSON.h>

#include "foundation/logging.h"
#include "interfaces/web/webaccount.h"
#include "interfaces/web/webtokens.h"

namespace {

constexpr int kLoggedOut = 200;
constexpr int kNotLoggedIn = 405;

}  // namespace

int LogoutConfigure::GetConfigure(cJSON*) {
    return 0;
}

int LogoutConfigure::SetConfigure(cJSON* request, cJSON* response) {
    LOG_DEBUG("logout");
    cJSON_AddStringToObject(response, "type", "logout");
    cJSON_AddNumberToObject(response, "status", kStatusOk);
    WebTokens& tokens = WebTokens::getInstance();
    const std::string token = requestToken(request);
    // Must be read before the revoke: afterwards the token could no longer show what it had
    // opened.
    const bool loggedIn = tokens.access(token) == WebTokens::Access::Full;
    tokens.revoke(token);
    if (!loggedIn) {
        cJSON_AddNumberToObject(response, "errcode", kNotLoggedIn);
        return 0;
    }
    cJSON_AddNumberToObject(response, "errcode", kLoggedOut);
    // The pages are logged out whether or not the flag is stored: a start clears it anyway.
    if (!saveWebUser(faces.accounts, webUser(faces.accounts)))
        keepWebUser(faces.accounts, webUser(faces.accounts));
    return 0;
}
