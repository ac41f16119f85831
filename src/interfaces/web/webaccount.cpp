#include "interfaces/web/webaccount.h"

#include <cctype>

#include <cjson/cJSON.h>

#include "control/systemcontrol.h"
#include "interfaces/web/webtokens.h"

namespace {

constexpr size_t kUserNameMax = 32;

}  // namespace

UserRecord webUser() {
    return SystemControl::getInstance().GetUserRecord();
}

bool saveWebUser(UserRecord user) {
    user.status = WebTokens::getInstance().anyFull() ? 1 : 0;
    return SystemControl::getInstance().SetUserRecord(user) == 0;
}

void keepWebUser(UserRecord user) {
    user.status = WebTokens::getInstance().anyFull() ? 1 : 0;
    SystemControl::getInstance().KeepUserRecord(user);
}

std::string requestToken(const cJSON* request) {
    const cJSON* token = cJSON_GetObjectItem(request, "token");
    return cJSON_IsString(token) ? token->valuestring : "";
}

bool isAcceptableUserName(const std::string& name) {
    if (name.empty() || name.size() > kUserNameMax || name[0] == '-')
        return false;
    for (const char c : name) {
        if (!isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.')
            return false;
    }
    return true;
}
