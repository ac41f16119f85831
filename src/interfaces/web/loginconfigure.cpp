#include "interfaces/web/loginconfigure.h"

#include <ctime>
#include <string>

#include <cjson/cJSON.h>

#include "control/systemcontrol.h"
#include "foundation/logging.h"
#include "foundation/passwordhash.h"
#include "foundation/sqlite3base.h"

namespace {

constexpr int kWrongCredentials = 400;
constexpr int kLoggedIn = 200;
constexpr int kFactoryCredentials = 403;
// The fifth failure in a row locks the account; the lock holds while fewer than 31 seconds
// have passed since it began, and the page is told to wait 30 seconds from its start.
constexpr int kFailuresBeforeLock = 5;
constexpr long long kLockSeconds = 31;
constexpr long long kWaitSeconds = 30;

// The user record in the hub and in the database.
void saveUser(SystemControl& hub, const UserRecord& user) {
    hub.withRecords([&] { hub.user = user; });
    Sqlite3Base::GetInstance().updateUserSetting(user);
}

void addWaitTime(cJSON* response, long long lockTime, long long now) {
    const long long wait = lockTime + kWaitSeconds - now;
    LOG_DEBUG("wait lock time: %lld seconds", wait);
    cJSON_AddNumberToObject(response, "wait_time", static_cast<double>(wait));
}

}  // namespace

int LoginConfigure::GetConfigure(cJSON*) {
    return 0;
}

int LoginConfigure::SetConfigure(cJSON* request, cJSON* response) {
    const std::string name = requiredText(request, "username");
    const std::string password = requiredText(request, "password");
    cJSON_AddStringToObject(response, "type", "login");
    LOG_INFO("web login of user: %s", name.c_str());
    cJSON_AddNumberToObject(response, "status", kStatusOk);

    SystemControl& hub = SystemControl::getInstance();
    UserRecord user = hub.withRecords([&hub] { return hub.user; });
    const long long now = time(nullptr);
    if (user.failnumber >= kFailuresBeforeLock) {
        // A lock time that is not a number ends the request (the dispatcher logs it).
        const long long lockTime = std::stoll(user.locktime);
        if (now - lockTime < kLockSeconds) {
            addWaitTime(response, lockTime, now);
            return 0;
        }
        user.failnumber = 0;
        saveUser(hub, user);
    }

    if (name == user.username && verifyPassword(password, user.passwd)) {
        const std::string token = hub.withRecords([&hub] { return hub.token; });
        if (user.changetype == 0) {
            cJSON_AddNumberToObject(response, "errcode", kFactoryCredentials);
            cJSON_AddStringToObject(response, "token", token.c_str());
            return 0;
        }
        user.status = 1;
        user.failnumber = 0;
        cJSON_AddNumberToObject(response, "errcode", kLoggedIn);
        cJSON_AddStringToObject(response, "token", token.c_str());
        saveUser(hub, user);
        return 0;
    }

    ++user.failnumber;
    if (user.failnumber == kFailuresBeforeLock) {
        user.locktime = std::to_string(now);
        addWaitTime(response, now, now);
    } else {
        cJSON_AddNumberToObject(response, "errcode", kWrongCredentials);
    }
    saveUser(hub, user);
    return 0;
}
