/*
 * Changes the web account's password once the old one is proved. The new hash goes to the database
 * first; only then are the other pages' tokens revoked and the system account given the same hash.
 */
#include "interfaces/web/modifypasswdconfigure.h"

#include <string>

#include <cjson/cJSON.h>

#include "foundation/logging.h"
#include "foundation/passwordhash.h"
#include "interfaces/web/webaccount.h"
#include "interfaces/web/webtokens.h"

namespace {

constexpr int kWrongOldPassword = 400;
constexpr int kSamePassword = 405;

}  // namespace

int ModifyPasswdConfigure::GetConfigure(cJSON*) {
    return 0;
}

int ModifyPasswdConfigure::SetConfigure(cJSON* request, cJSON* response) {
    cJSON_AddStringToObject(response, "type", "password");
    cJSON_AddNumberToObject(response, "status", kStatusOk);
    UserRecord user = webUser(faces.accounts);
    const cJSON* old = cJSON_GetObjectItem(request, "old_password");
    // The type test comes first, as valuestring is usable only for a JSON string.
    if (!cJSON_IsString(old) || !verifyPassword(old->valuestring, user.passwd)) {
        cJSON_AddNumberToObject(response, "errcode", kWrongOldPassword);
        return -1;
    }
    const std::string password = requiredText(request, "password");
    // Only a hash is stored, so sameness is found by verifying the new password against it.
    if (verifyPassword(password, user.passwd)) {
        cJSON_AddNumberToObject(response, "errcode", kSamePassword);
        return 0;
    }
    if (password.empty())
        return 0;
    const std::string hash = hashPassword(password);
    if (hash.empty()) {
        LOG_ERROR("no randomness to hash the new web password: the password is unchanged");
        return 0;
    }
    // LoginConfigure takes 0 as factory credentials and grants only account access; with 1 the
    // next login is a full one.
    user.changetype = 1;
    user.passwd = hash;
    // Stored first: the system account follows only a password the database holds.
    if (!saveWebUser(faces.accounts, user)) {
        cJSON_AddNumberToObject(response, "errcode", kStatusNotStored);
        return 0;
    }
    WebTokens::getInstance().revokeAllBut(requestToken(request));
    cJSON_AddNumberToObject(response, "errcode", kStatusOk);
    faces.accounts.ModifySystemUserPassword(user.username, hash);
    return 0;
}
