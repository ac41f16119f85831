#include <algorithm>
#include <chrono>
#include <cstring>

#include "foundation/logging.h"
#include "foundation/passwordhash.h"
#include "foundation/printabletext.h"
#include "interfaces/text/apihandle.h"

Clock::TimePoint ApiHandle::loginDeadline() const {
    const int seconds = std::min(login->timeoutSeconds, kLoginDeadlineSeconds);
    return loginStarted + std::chrono::seconds(seconds);
}

ApiHandle::LoginStep ApiHandle::dealLogin(int length, Clock::TimePoint now) {
    if (stage == LoginStage::Username) {
        dealUsername(length);
        return LoginStep::Taken;
    }
    return dealPassword(length, now);
}

void ApiHandle::dealUsername(int length) {
    // The first line only: what follows it in the same receive is the password's. The log
    // takes a bounded excerpt of it: a name is whatever a stranger sends.
    username = EditLine(buffer, static_cast<size_t>(length));
    LOG_DEBUG("fd[%d] usernmae: %s", sockfd, LogExcerpt(username).c_str());
    writeText(kPasswordPrompt);
    stage = LoginStage::Password;
}

ApiHandle::LoginStep ApiHandle::dealPassword(int length, Clock::TimePoint now) {
    if (!login->checks->take(now)) {
        // The line stays collected until a token comes; connections take them in turn.
        if (!waitingForToken)
            waitingSince = now;
        waitingForToken = true;
        return LoginStep::Wait;
    }
    waitingForToken = false;
    std::string password = EditLine(buffer, static_cast<size_t>(length));
    // crypt() would compare only up to a zero byte: "vorpa\0junk" must not pass as "vorpa".
    const bool acceptable = password.find('\0') == std::string::npos;
    // The password is checked whatever the name: the time taken tells nothing about it.
    const bool passwordMatches = acceptable && verifyPassword(password, login->passwordHash);
    std::fill(password.begin(), password.end(), '\0');
    if (passwordMatches && username == login->username) {
        // A login that succeeds costs the others nothing.
        login->checks->giveBack();
        LOG_INFO("fd[%d] telnet login of %s", sockfd, LogExcerpt(username).c_str());
        stage = LoginStage::Done;
        // Joined before the answer: a client that acts on it must not miss an announcement.
        joinBroadcaster();
        writeText(kLoginSucceeded);
        return LoginStep::Taken;
    }
    ++failedLogins;
    writeText(kLoginFailed);
    if (failedLogins >= kLoginTries) {
        LOG_INFO("fd[%d] telnet login failed %d times, closed", sockfd, failedLogins);
        return LoginStep::Close;
    }
    const int delayMs = kLoginRetryDelayMs << (failedLogins - 1);
    LOG_INFO("fd[%d] telnet login failed, next try in %d ms", sockfd, delayMs);
    retryAt = now + std::chrono::milliseconds(delayMs);
    stage = LoginStage::Username;
    return LoginStep::Taken;
}
