#include "interfaces/web/loginconfigure.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include <cjson/cJSON.h>

#include "foundation/clock.h"
#include "foundation/logdigest.h"
#include "foundation/logging.h"
#include "foundation/passwordhash.h"
#include "foundation/printabletext.h"
#include "foundation/textnumber.h"
#include "interfaces/web/webaccount.h"
#include "interfaces/web/webtokens.h"

namespace {

constexpr int kWrongCredentials = 400;
constexpr int kLoggedIn = 200;
constexpr int kFactoryCredentials = 403;
// The record of the login could not be stored: no token, and a failure still counts.
constexpr int kLoginNotStored = 500;
// Every fifth failure in a row locks the account. The first lock-out makes the page wait 30
// seconds, and holds one second longer; each further one without a success in between waits
// twice as long as the one before, up to 15 minutes.
constexpr int kFailuresPerLock = 5;
constexpr int64_t kFirstWaitSeconds = 30;
constexpr int64_t kLongestWaitSeconds = 15 * 60;
// The failure count of the first lock-out with the longest wait (30 s doubled five times
// passes 15 minutes): the count stays at or below it, so it cannot grow without end.
constexpr int kFailuresAtLongestLock = 6 * kFailuresPerLock;

// Anyone may try to log in as often as the port answers.
LogDigest logins("web logins");

// The wait of the lock-out that the failure count (a multiple of kFailuresPerLock) began.
int64_t lockWait(int failures) {
    int64_t wait = kFirstWaitSeconds;
    for (int lock = kFailuresPerLock; lock < failures && wait < kLongestWaitSeconds;
         lock += kFailuresPerLock)
        wait *= 2;
    return std::min(wait, kLongestWaitSeconds);
}

void addWaitTime(cJSON* response, int64_t wait) {
    LOG_DEBUG("wait lock time: %lld seconds", static_cast<long long>(wait));
    cJSON_AddNumberToObject(response, "wait_time", static_cast<double>(wait));
}

// The stored lock time, in seconds since 1970; one that is no number counts as the column's
// default, 0 (long past).
int64_t storedLockTime(const std::string& text) {
    long long lockTime = 0;
    if (readLeadingInt(text, INT64_MIN, INT64_MAX, lockTime) != NumberRead::Ok) {
        LOG_ERROR("usersetting.locktime \"%s\" is no number, taken as 0", LogExcerpt(text).c_str());
        return 0;
    }
    return lockTime;
}

// The request's text of the key (letter case of the key ignored): false when it has none.
bool textOf(const cJSON* request, const char* key, std::string& text) {
    const cJSON* item = cJSON_GetObjectItem(request, key);
    if (!cJSON_IsString(item))
        return false;
    text = item->valuestring;
    return true;
}

}  // namespace

int LoginConfigure::GetConfigure(cJSON*) {
    return 0;
}

int LoginConfigure::SetConfigure(cJSON* request, cJSON* response) {
    // A request without a user name or password is answered as a failed login, and changes
    // nothing.
    std::string name;
    std::string password;
    const bool given = textOf(request, "username", name) && textOf(request, "password", password);
    cJSON_AddStringToObject(response, "type", "login");
    if (logins.admit())
        LOG_INFO("web login of user: %s", LogExcerpt(name).c_str());
    cJSON_AddNumberToObject(response, "status", kStatusOk);

    UserRecord user = webUser(faces.accounts);
    const int64_t now = Clock::wallSeconds();
    if (user.failnumber >= kFailuresPerLock && user.failnumber % kFailuresPerLock == 0) {
        int64_t lockTime = storedLockTime(user.locktime);
        if (lockTime > now) {
            // The clock was set back since (an early boot before the time was set): the lock
            // counts from now, or it would never end.
            lockTime = now;
            user.locktime = std::to_string(now);
            saveWebUser(faces.accounts, user);
        }
        const int64_t wait = lockWait(user.failnumber);
        const int64_t elapsed = now - lockTime;
        if (elapsed <= wait) {
            addWaitTime(response, wait - elapsed);
            return 0;
        }
    }

    // The password is checked whatever the name: the time taken tells nothing about the name.
    const bool passwordRight = verifyPassword(password, user.passwd);
    if (given && passwordRight && name == user.username) {
        if (user.changetype == 0) {
            // The failure count stays: the factory credentials are no success yet.
            const std::string token = WebTokens::getInstance().issue(WebTokens::Access::Account);
            cJSON_AddNumberToObject(response, "errcode", kFactoryCredentials);
            cJSON_AddStringToObject(response, "token", token.c_str());
            return 0;
        }
        WebTokens& tokens = WebTokens::getInstance();
        const std::string token = tokens.issue(WebTokens::Access::Full);
        user.failnumber = 0;
        // A success that cannot be stored is none: the count it would clear stays.
        if (!saveWebUser(faces.accounts, user)) {
            tokens.revoke(token);
            cJSON_AddNumberToObject(response, "errcode", kLoginNotStored);
            return 0;
        }
        cJSON_AddNumberToObject(response, "errcode", kLoggedIn);
        cJSON_AddStringToObject(response, "token", token.c_str());
        return 0;
    }
    if (!given) {
        cJSON_AddNumberToObject(response, "errcode", kWrongCredentials);
        return 0;
    }

    ++user.failnumber;
    if (user.failnumber > kFailuresAtLongestLock)
        user.failnumber -= kFailuresPerLock;
    if (user.failnumber % kFailuresPerLock == 0)
        user.locktime = std::to_string(now);
    // The failure counts in the hub even when it cannot be stored, so that the lock-out holds.
    if (!saveWebUser(faces.accounts, user)) {
        keepWebUser(faces.accounts, user);
        cJSON_AddNumberToObject(response, "errcode", kLoginNotStored);
        return 0;
    }
    if (user.failnumber % kFailuresPerLock == 0)
        addWaitTime(response, lockWait(user.failnumber));
    else
        cJSON_AddNumberToObject(response, "errcode", kWrongCredentials);
    return 0;
}
