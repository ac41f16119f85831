#pragma once

#include <netinet/in.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "control/hubfaces.h"
#include "foundation/clock.h"
#include "foundation/tinythread.h"
#include "interfaces/passwordchecks.h"
#include "interfaces/pendingplaces.h"
#include "interfaces/text/apihandle.h"

// A text command server: one listener and its connections, served by one thread with epoll.
// This class is the telnet-port server (all addresses, the stored telnet port, telnet
// negotiation and the login while the stored switch is on); SshApiControl is the local
// listener that ampconsole uses.
//
// Life cycle: what is wanted (serve or not, on which port) and what the thread is doing
// are kept together under one lock. start, requestStop and restart only change what is
// wanted and wake the thread, which compares before every wait and again right after its
// listener has opened: a stop or a new port that arrives while the listener is still
// opening is never lost. So they are safe from any thread, and one asked for by a handler
// takes effect once the handler has returned (its reply written, its connection intact).
// clearApiMap works the same way.
//
// A handler's long work (a power-on) runs aside on a thread of its own: the server goes on
// serving every other connection meanwhile. Stopping the server waits for such work to end.
//
// The server reads its settings from the hub and hands the hub's faces to each connection:
// it is connected to them before its first start (or restart).
class ApiControl : public TinyThread {
public:
    static ApiControl& getInstance();

    ApiControl();
    ~ApiControl();

    // The hub's faces, for the server and its connections; once, before any start.
    void connect(const HubFaces& faces);

    // Serve, on the port the settings hold now. Starts the thread when none runs; one that
    // runs takes the wish over (two threads never share the object).
    int start();
    // The server closes its connections, listener and epoll descriptor, and its thread ends.
    void requestStop();
    // A server that is to serve closes everything, pauses 1 s and listens again on the port
    // the settings hold now; a stopped one takes the new port at its next start.
    void restart();
    // Serving and meant to (a thread on its way up, between listeners or out does not count).
    bool isRunning() const;
    // Every connection of this server is closed; the listener stays.
    void clearApiMap();

    static int setNonBlocking(int fd);

protected:
    // What a server listens on and how it treats its connections.
    struct Listener {
        const char* banner;
        in_addr_t address;
        int port;
        const char* bindFailed;
        const char* listenFailed;
        int failureLevel;
        // Telnet negotiation, and the login while the stored switch is on.
        bool telnet;
        int maxConnections;
        // Descriptors of the process's limit that this server leaves to others.
        int descriptorReserve;
    };

    // The listener as the settings want it now.
    virtual Listener listener() const;
    void run() override;

private:
    enum class Phase { Stopped, Opening, Serving, Closing };

    // Sets up the listener: 0, or -1 after logging why not.
    int initApi(const Listener& config);
    int stop();
    bool stillWanted(int port, unsigned generation) const;
    void pauseBeforeReopening();
    void epoll_loop(int port, unsigned generation);
    void handleEvent(int fd, uint32_t events, Clock::TimePoint now);
    void acceptConnection(Clock::TimePoint now);
    // Whether the new connection has a place; one waiting to log in may give it its own.
    bool roomFor(int fd, const std::string& peer, bool needsLogin, Clock::TimePoint now);
    void pauseAccepting(Clock::TimePoint now);
    int ctlEvent(int fd, int add, Clock::TimePoint now = {}, const std::string& peer = "",
                 std::unique_ptr<ApiHandle::Login> login = nullptr);
    void closeAllConnections();
    // Runs what answers each handler's work that has ended aside, and closes the retired
    // connections whose work has ended; with wait, waits for every retired one.
    void finishAsideWork(Clock::TimePoint now);
    void closeRetired(bool wait);
    Clock::TimePoint runTimers(Clock::TimePoint now);
    int waitMs(Clock::TimePoint now, Clock::TimePoint next) const;
    std::unique_ptr<ApiHandle::Login> loginForNewConnection();
    void wake();

    // Set once, before the thread starts.
    std::optional<HubFaces> faces;

    // The thread's own state.
    Listener serving{};
    int listenFd = -1;
    int epollFd = -1;
    std::map<int, std::unique_ptr<ApiHandle>> apiMap;
    // Connections let go while their handler's work still ran aside (ApiHandle::retire).
    std::vector<std::unique_ptr<ApiHandle>> retired;
    // Descriptors closed since the last wait: their remaining events are stale.
    std::vector<int> closedSinceWait;
    bool acceptPaused = false;
    Clock::TimePoint acceptResumeAt{};
    // The connections waiting to log in, known by their descriptors, and the turns of their
    // password checks. Live as long as the object, so that restarts do not reset them.
    PendingPlaces pendingLogins;
    PasswordChecks loginChecks;

    // Wakes the thread for stop, restart and clearApiMap; lives as long as the object.
    int wakeFd = -1;
    std::atomic<bool> clearRequested{false};

    // The life cycle, under lifeMutex.
    mutable std::mutex lifeMutex;
    std::condition_variable lifeChanged;
    Phase phase = Phase::Stopped;
    bool wanted = false;
    Listener wantedListener{};
    unsigned wantedGeneration = 0;
};
