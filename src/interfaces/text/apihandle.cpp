#include "interfaces/text/apihandle.h"

#include <sys/socket.h>

#include <algorithm>
#include <cstring>

#include "foundation/logging.h"
#include "foundation/passwordhash.h"

ApiHandle::ApiHandle(int fd, ApiBroadcaster* broadcaster, std::unique_ptr<Login> login)
    : ApiCommand(broadcaster),
      sockfd(fd),
      login(std::move(login)),
      stage(this->login ? LoginStage::Username : LoginStage::Done) {
    if (loginPending())
        setLoginTime();
    else
        joinBroadcaster();
}

ApiHandle::~ApiHandle() {
    leaveBroadcaster();
    std::fill(password.begin(), password.end(), '\0');
}

int ApiHandle::write(const char* data, int length) {
    return static_cast<int>(send(sockfd, data, static_cast<size_t>(length), MSG_NOSIGNAL));
}

void ApiHandle::writeText(const char* text) {
    write(text, static_cast<int>(strlen(text)));
}

void ApiHandle::greet(const char* banner) {
    writeText(banner);
    if (loginPending())
        writeText(kUsernamePrompt);
}

ApiHandle::Verdict ApiHandle::takeReceived(int count) {
    char* received = getFreeSpace();
    if (memchr(received, kInterruptByte, static_cast<size_t>(count))) {
        LOG_DEBUG("fd[%d] recv ctrl+c", sockfd);
        return Verdict::Close;
    }
    if (discarding) {
        const auto* end = static_cast<char*>(memchr(received, '\n', static_cast<size_t>(count)));
        if (!end) {
            memset(received, 0, static_cast<size_t>(count));
            return Verdict::Keep;
        }
        const int rest = static_cast<int>(received + count - (end + 1));
        memmove(buffer, end + 1, static_cast<size_t>(rest));
        memset(buffer + rest, 0, static_cast<size_t>(count - rest));
        discarding = false;
        count = rest;
    }
    addLength(count);
    if (dealMessage() < 0)
        return Verdict::Close;
    if (freeSpace() == 0) {
        // A line longer than the buffer is no command: drop it whole, its tail included.
        LOG_INFO("fd[%d] line longer than %d bytes dropped", sockfd, kLineBufferSize - 1);
        clearBuffer();
        discarding = true;
    }
    return Verdict::Keep;
}

void ApiHandle::clearBuffer() {
    memset(buffer, 0, static_cast<size_t>(fillCount));
    fillCount = 0;
}

int ApiHandle::dealMessage() {
    if (fillCount < 1 || buffer[fillCount - 1] != '\n')
        return 0;
    if (loginPending())
        return dealLogin();
    handleCommand(buffer, fillCount);
    LOG_DEBUG("fd[%d] message: %s", sockfd, buffer);
    clearBuffer();
    return 0;
}

int ApiHandle::takeLine(std::string& into) {
    if (fillCount < 1 || buffer[fillCount - 1] != '\n')
        return -1;
    into.assign(buffer, static_cast<size_t>(fillCount));
    clearBuffer();
    return 0;
}

int ApiHandle::dealUsername() {
    const int result = takeLine(username);
    if (result == 0)
        LOG_DEBUG("fd[%d] usernmae: %s", sockfd, username.c_str());
    return result;
}

int ApiHandle::dealPassword() {
    std::fill(password.begin(), password.end(), '\0');
    return takeLine(password);
}

bool ApiHandle::isLoginTimeout(int seconds) const {
    const auto waited = std::chrono::steady_clock::now() - loginTime;
    return std::chrono::duration_cast<std::chrono::seconds>(waited).count() >= seconds;
}

int ApiHandle::dealLogin() {
    if (stage == LoginStage::Username) {
        dealUsername();
        writeText(kPasswordPrompt);
        stage = LoginStage::Password;
        return 0;
    }
    dealPassword();
    const std::string typed = EditLine(username.data(), username.size());
    // The password is checked whatever the name: the time taken tells nothing about it.
    const bool passwordMatches =
        verifyPassword(EditLine(password.data(), password.size()), login->passwordHash);
    std::fill(password.begin(), password.end(), '\0');
    if (passwordMatches && typed == login->username) {
        LOG_INFO("fd[%d] telnet login of %s", sockfd, typed.c_str());
        stage = LoginStage::Done;
        writeText(kLoginSucceeded);
        joinBroadcaster();
        return 0;
    }
    LOG_INFO("fd[%d] telnet login failed", sockfd);
    writeText(kLoginFailed);
    if (++failedLogins >= kLoginTries)
        return -1;
    writeText(kUsernamePrompt);
    stage = LoginStage::Username;
    return 0;
}
