#pragma once

#include <netinet/in.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "foundation/tinythread.h"
#include "interfaces/text/apihandle.h"

// A text command server: one listener and its connections, served by one thread with epoll.
// This class is the telnet-port server (all addresses, the stored telnet port, the login
// while the stored switch is on); SshApiControl is the local listener that ampconsole uses.
//
// Only the server's own thread touches its connections. Stop, restart and clearApiMap only
// ask for it and wake the thread, which carries them out before its next event: so they are
// safe from any thread, and one asked for by a handler takes effect once the handler has
// returned (its reply written, its connection not pulled from under it).
class ApiControl : public TinyThread {
public:
    static ApiControl& getInstance();

    ApiControl();
    ~ApiControl();

    // Starts the server's thread. While a thread of this object is still on its way out,
    // that thread serves again instead: two threads never share the object.
    int start();
    // The server closes its connections, listener and epoll descriptor, and its thread ends.
    void requestStop();
    // A running server closes everything, pauses 1 s and listens again on the port the
    // settings hold then; a stopped one takes the new port at its next start.
    void restart();
    // Serving, and not asked to stop (a thread still on its way up or out does not count).
    bool isRunning() const { return running && keepServing; }
    // Every connection of this server is closed; the listener stays.
    void clearApiMap();

    static int setNonBlocking(int fd);

protected:
    void run() override;
    // Sets up the listener: 0, or -1 after logging why not.
    virtual int initApi();

    struct ListenerTexts {
        const char* bindFailed;
        const char* listenFailed;
        int failureLevel;
    };
    int openListener(const char* banner, in_addr_t address, int port, const ListenerTexts& texts,
                     bool checksLogin);

private:
    int stop();
    void epoll_loop();
    bool keepLooping() const;
    void handleEvent(int fd, uint32_t events);
    void acceptConnection();
    void receive(int fd);
    int ctlEvent(int fd, int add);
    void closeAllConnections();
    void closeExpiredLogins();
    bool anyLoginPending() const;
    std::unique_ptr<ApiHandle::Login> loginForNewConnection() const;
    bool continueAfterStop(bool served);
    void wake();

    int listenFd = -1;
    int epollFd = -1;
    // Wakes the thread for stop, restart and clearApiMap; lives as long as the object.
    int wakeFd = -1;
    std::map<int, std::unique_ptr<ApiHandle>> apiMap;
    std::atomic<bool> running{false};
    std::string banner;
    bool checksLogin = false;

    std::atomic<bool> keepServing{false};
    std::atomic<bool> restartRequested{false};
    std::atomic<bool> clearRequested{false};
    // Whether a thread of this object exists; guarded by lifeMutex.
    std::mutex lifeMutex;
    bool threadAlive = false;
};
