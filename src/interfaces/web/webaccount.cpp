#include "interfaces/web/webaccount.h"

#include <cctype>

#include <cjson/cJSON.h>

#include "control/accountscontrol.h"
#include "foundation/settingtables.h"
#include "interfaces/web/webtokens.h"

namespace {

constexpr size_t kUserNameMax = 32;

}  // namespace

UserRecord webUser(AccountsControl& accounts) {
    return accounts.GetUserRecord();
}

bool saveWebUser(AccountsControl& accounts, UserRecord user) {
    user.status = WebTokens::getInstance().anyFull() ? 1 : 0;
    // The logged-in flag is never read back (every start clears it): a record that differs
    // from the held one in it alone is held, not stored, so that a login and a logout also
    // work on a database that cannot be written.
    UserRecord held = webUser(accounts);
    held.status = user.status;
    const RecordTable<UserRecord>& table = recordTable<UserRecord>();
    if (table.row(held) == table.row(user)) {
        accounts.KeepUserRecord(user);
        return true;
    }
    return accounts.SetUserRecord(user) == 0;
}

void keepWebUser(AccountsControl& accounts, UserRecord user) {
    user.status = WebTokens::getInstance().anyFull() ? 1 : 0;
    accounts.KeepUserRecord(user);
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
