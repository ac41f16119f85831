#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "interfaces/text/apicommand.h"
#include "interfaces/text/constants.h"

// One TCP text command connection: collects what arrives until a receive ends in a line
// feed, then hands the collected text to the parser as one line. On the telnet port, while
// the login switch is on, the peer must first give the stored user name and password.
class ApiHandle : public ApiCommand {
public:
    // The credentials a connection must give before any command runs.
    struct Login {
        std::string username;
        std::string passwordHash;  // SHA-512 crypt text
        int timeoutSeconds;
    };

    enum class Verdict { Keep, Close };

    // login: null when the connection needs none.
    ApiHandle(int fd, ApiBroadcaster* broadcaster, std::unique_ptr<Login> login = nullptr);
    ~ApiHandle() override;

    // One send of the bytes; a peer that has gone costs a failed write, never a signal.
    int write(const char* data, int length) override;

    // The banner, then the first login prompt when one is due.
    void greet(const char* banner);

    // Receiving: at most freeSpace() bytes go to getFreeSpace(), then takeReceived() with
    // their count. Close: an interrupt byte arrived or the login failed too often.
    char* getFreeSpace() { return buffer + fillCount; }
    int freeSpace() const { return kLineBufferSize - 1 - fillCount; }
    Verdict takeReceived(int count);

    void addLength(int n) { fillCount += n; }
    // Handles the collected text when it ends a line: 0, or -1 when the connection is to
    // close (too many failed logins).
    int dealMessage();

    int dealUsername();
    int dealPassword();
    void setLoginTime() { loginTime = std::chrono::steady_clock::now(); }
    bool isLoginTimeout(int seconds) const;
    bool loginPending() const { return stage != LoginStage::Done; }
    // A login still pending after the stored time-out.
    bool loginExpired() const { return loginPending() && isLoginTimeout(login->timeoutSeconds); }

    int fd() const { return sockfd; }

private:
    enum class LoginStage { Username, Password, Done };

    void writeText(const char* text);
    void clearBuffer();
    int takeLine(std::string& into);
    int dealLogin();

    const int sockfd;
    // Always zero after the collected text.
    char buffer[kLineBufferSize] = {};
    int fillCount = 0;
    // Dropping the rest of a line too long for the buffer, up to its line feed.
    bool discarding = false;

    std::unique_ptr<Login> login;
    LoginStage stage;
    std::string username;
    std::string password;
    std::chrono::steady_clock::time_point loginTime{};
    int failedLogins = 0;
};
