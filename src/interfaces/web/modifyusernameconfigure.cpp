/*
 * Renames the web account and moves its system user along. The checks run before anything changes;
 * then the record is stored, the old system user deleted, the other pages' tokens revoked and the
 * new name handed on with the unchanged password hash.
 */
#include "interfaces/web/modifyusernameconfigure.h"

#include <string>

#include <cjson/cJSON.h>

#include "foundation/logging.h"
#include "interfaces/web/webaccount.h"
#include "interfaces/web/webtokens.h"

namespace {

constexpr int kSameName = 407;

}  // namespace

int ModifyUsernameConfigure::GetConfigure(cJSON*) {
    return 0;
}

int ModifyUsernameConfigure::SetConfigure(cJSON* request, cJSON* response) {
    const std::string name = requiredText(request, "username");
    cJSON_AddStringToObject(response, "type", "user_name");
    cJSON_AddNumberToObject(response, "status", kStatusOk);
    cJSON_AddStringToObject(response, "username", name.c_str());
    UserRecord user = webUser(faces.accounts);
    // Tested before the system user check, which could otherwise refuse the account's own present
    // name.
    if (name == user.username) {
        cJSON_AddNumberToObject(response, "errcode", kSameName);
        return 0;
    }
    if (name.empty())
        return 0;
    // The root and service accounts must never be taken over by the web account.
    if (!isAcceptableUserName(name) || faces.accounts.IsSystemUserExist(name)) {
        LOG_ERROR("web user name refused");
        return 0;
    }
    // Kept because the record is overwritten next, while the system user to delete still bears
    // this name.
    const std::string oldName = user.username;
    // A new name alone also ends the factory state that LoginConfigure checks.
    user.changetype = 1;
    user.username = name;
    // Stored first: the system account follows only a name the database holds.
    if (!saveWebUser(faces.accounts, user)) {
        cJSON_AddNumberToObject(response, "errcode", kStatusNotStored);
        return 0;
    }
    faces.accounts.DeleteSystemUser(oldName);
    WebTokens::getInstance().revokeAllBut(requestToken(request));
    cJSON_AddNumberToObject(response, "errcode", kStatusOk);
    faces.accounts.CheckUserAndPassword(user.username, user.passwd);
    return 0;
}
