#include "interfaces/web/webaccount.h"

#include <cctype>

#include <cjson/cJSON.h>

#include "control/systemcontrol.h"
#include "foundation/sqlite3base.h"
#include "interfaces/web/webtokens.h"

namespace {

constexpr size_t kUserNameMax = 32;

}  // namespace

UserRecord webUser() {
    SystemControl& hub = SystemControl::getInstance();
    return hub.withRecords([&hub] { return hub.user; });
}

bool saveWebUser(UserRecord user) {
    user.status = WebTokens::getInstance().anyFull() ? 1 : 0;
    if (!Sqlite3Base::GetInstance().updateUserSetting(user))
        return false;
    keepWebUser(user);
    return true;
}

void keepWebUser(UserRecord user) {
    user.status = WebTokens::getInstance().anyFull() ? 1 : 0;
    SystemControl& hub = SystemControl::getInstance();
    hub.withRecords([&] { hub.user = user; });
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
