#include <algorithm>
#include <chrono>
#include <cstring>

#include "foundation/logging.h"
#include "foundation/passwordhash.h"
#include "foundation/printabletext.h"
#include "interfaces/text/apihandle.h"
#include "interfaces/text/textlogdigests.h"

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

void ApiHandle::negotiate(void (TelnetStream::*step)(std::string&)) {
    if (!telnet)
        return;
    std::string replies;
    ((*telnet).*step)(replies);
    if (!replies.empty())
        write(replies.data(), static_cast<int>(replies.size()));
}

void ApiHandle::dealUsername(int length) {
    // The first line only: what follows it in the same receive is the password's. The log
    // takes a bounded excerpt of it: a name is whatever a stranger sends.
    username = EditLine(buffer, static_cast<size_t>(length));
    LOG_DEBUG("fd[%d] usernmae: %s", sockfd, LogExcerpt(username).c_str());
    writeText(kPasswordPrompt);
    // What is typed now is not shown.
    negotiate(&TelnetStream::hideInput);
    stage = LoginStage::Password;
    login->places->setProgress(sockfd, PendingPlaces::Progress::Spoke);
}

ApiHandle::LoginStep ApiHandle::dealPassword(int length, Clock::TimePoint now) {
    negotiate(&TelnetStream::showInput);
    const PasswordChecks::Turn turn = login->checks->take(sockfd, peer, now);
    if (turn != PasswordChecks::Turn::Now) {
        // The line stays collected until its turn comes. One whose address has used its own
        // share of checks may lose its place to a newcomer; one in line for the shared turns
        // is sending its password and keeps it.
        if (!waitingForToken)
            waitingSince = now;
        waitingForToken = true;
        login->places->setProgress(sockfd, turn == PasswordChecks::Turn::Queued
                                               ? PendingPlaces::Progress::Authenticating
                                               : PendingPlaces::Progress::Spoke);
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
        // A login that succeeds costs the others nothing, and holds no place of a stranger.
        login->checks->giveBack(peer);
        login->places->remove(sockfd);
        LOG_INFO("fd[%d] telnet login of %s", sockfd, LogExcerpt(username).c_str());
        stage = LoginStage::Done;
        // Joined before the answer: a client that acts on it must not miss an announcement.
        joinBroadcaster();
        writeText(kLoginSucceeded);
        return LoginStep::Taken;
    }
    ++failedLogins;
    writeText(kLoginFailed);
    login->places->penalize(peer, now);
    login->places->setProgress(sockfd, PendingPlaces::Progress::Spoke);
    if (failedLogins >= kLoginTries) {
        if (loginsRefused.admit(peer))
            LOG_INFO("fd[%d] telnet login failed %d times, closed", sockfd, failedLogins);
        return LoginStep::Close;
    }
    const int delayMs = kLoginRetryDelayMs << (failedLogins - 1);
    if (loginsRefused.admit(peer))
        LOG_INFO("fd[%d] telnet login failed, next try in %d ms", sockfd, delayMs);
    retryAt = now + std::chrono::milliseconds(delayMs);
    stage = LoginStage::Username;
    return LoginStep::Taken;
}
