#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "foundation/clock.h"
#include "interfaces/passwordchecks.h"
#include "interfaces/pendingplaces.h"
#include "interfaces/text/apicommand.h"
#include "interfaces/text/constants.h"
#include "interfaces/text/outputqueue.h"
#include "interfaces/text/telnetstream.h"

// One TCP text command connection. Every complete line of what arrives is handed to the
// parser in order; a partial line waits for the rest. On the telnet port the telnet layer
// is taken off first, and while the login switch is on the peer must give the stored user
// name and password before any command runs.
//
// Output from any thread (replies, broadcast lines) goes out through a bounded queue that
// epoll's writable events drain; a peer that lets the queue overflow is shut down. The
// server's thread does everything else; what is time-bound takes its time from the caller.
//
// A handler's long work (runAside) runs on a thread of its own while the server's thread goes
// on serving the other connections; this connection's later lines wait in the buffer and the
// socket until the server's thread has run what answers the work (finishAside). A connection
// whose work still runs when the server lets it go is retired: its socket is shut down but stays
// open, so that its number passes to no new connection while the work may still write to it.
class ApiHandle : public ApiCommand {
public:
    // The credentials a connection must give before any command runs.
    struct Login {
        std::string username;
        std::string passwordHash;  // SHA-512 crypt text
        int timeoutSeconds;        // the stored time-out
        // Shared by the server's connections: the turns of the password checks, and the
        // places of the connections not logged in, whose progress the connection tells
        // (it is known there by its descriptor).
        PasswordChecks* checks;
        PendingPlaces* places;
    };

    enum class Verdict { Keep, Close };

    // epollFd: the server's, on which fd is registered for input (-1: none, as in tests).
    // telnet: the telnet layer comes off what arrives. login: null when none is needed.
    // peer: the address the connection comes from.
    ApiHandle(int fd, ApiBroadcaster* broadcaster, const HubFaces& faces, int epollFd = -1,
              bool telnet = false, std::unique_ptr<Login> login = nullptr, std::string peer = "");
    ~ApiHandle() override;

    // Any thread: sends now what the socket takes and queues the rest; -1 once the peer is
    // gone or has let too much pile up.
    int write(const char* data, int length) override;

    // Long work runs aside from here on: its thread calls wake when it is done, after which
    // the server's thread calls finishAside. Without it the work runs on the handler's thread.
    void serveAside(std::function<void()> wake) { wakeServer = std::move(wake); }
    void runAside(Step work, Step then) override;
    // A handler's work runs aside (until finishAside).
    bool asideBusy() const { return busy; }
    // That work is done and waits for finishAside.
    bool asideDone() const { return busy && asideFinished; }
    // Waits for the work to end, runs what answers it, then the lines that waited for it.
    // Close for a retired connection.
    Verdict finishAside(Clock::TimePoint now);
    // The server lets the connection go while its work runs: the socket is shut down (not
    // closed), the connection leaves the broadcaster and epoll's interest is left alone.
    void retire();

    // The banner, then the first login prompt when one is due; the login time starts.
    void greet(const char* banner, Clock::TimePoint now);

    // The socket is readable: one receive, then every line that may run now.
    Verdict receive(Clock::TimePoint now);
    // Receiving by hand: at most freeSpace() bytes go to getFreeSpace(), then
    // takeReceived() with their count. Close: an interrupt byte arrived, or the login
    // failed too often.
    char* getFreeSpace() { return buffer + fillCount; }
    int freeSpace() const { return kLineBufferSize - 1 - fillCount; }
    Verdict takeReceived(int count, Clock::TimePoint now);
    // The socket is writable: sends what waits, then lines held back for it.
    Verdict flushOutput(Clock::TimePoint now);

    // When onTimer is next due: a login's deadline, the end of a wait after a failed login,
    // the next password-check token; none when nothing is timed.
    std::optional<Clock::TimePoint> deadline(Clock::TimePoint now);
    // Among connections due at once, the earlier turn goes first (waiting for a token: in
    // the order they began to wait).
    Clock::TimePoint turn() const;
    Verdict onTimer(Clock::TimePoint now);

    bool loginPending() const { return stage != LoginStage::Done; }
    // Held back by a wait of the login: neither reading nor handling lines.
    bool loginWaiting() const { return retryAt.has_value() || waitingForToken; }
    size_t queuedOutput();

    int fd() const { return sockfd; }
    const std::string& peerAddress() const { return peer; }

private:
    enum class LoginStage { Username, Password, Done };
    enum class LoginStep { Taken, Wait, Close };

    void writeText(const char* text);
    // Handles lines until none is complete or one must wait; their replies leave together.
    Verdict dealMessage(Clock::TimePoint now);
    // One pass over the lines; backlogged tells whether it stopped for unsent output.
    Verdict dealLines(Clock::TimePoint now, bool& backlogged);
    void gatherOutput();
    void sendGathered();
    void takeLine(int length);
    void dropOverlongLine();
    bool outputBacklogged();
    // Epoll's interest: input while lines may be read, output while bytes wait.
    void updateInterest();
    void updateInterestLocked();

    LoginStep dealLogin(int length, Clock::TimePoint now);
    void dealUsername(int length);
    LoginStep dealPassword(int length, Clock::TimePoint now);
    Clock::TimePoint loginDeadline() const;
    // The telnet layer's answer on the echo, sent at once.
    void negotiate(void (TelnetStream::*step)(std::string&));

    const int sockfd;
    const int epollFd;
    const std::string peer;
    // Always zero after the collected text.
    char buffer[kLineBufferSize] = {};
    int fillCount = 0;
    // Dropping the rest of a line too long for the buffer, up to its line feed.
    bool discarding = false;
    std::optional<TelnetStream> telnet;
    // The peer has closed its sending side: the connection ends once its output is out.
    bool peerClosed = false;

    // Guards the queue and epoll's interest, which other threads' writes change.
    std::mutex outputMutex;
    OutputQueue output{kOutputQueueBound};
    bool overflowed = false;
    bool reading = true;
    uint32_t interest;
    bool retired = false;

    // A handler's work running aside and what answers it; busy until finishAside.
    std::function<void()> wakeServer;
    std::thread asideThread;
    Step asideWork;
    Step asideThen;
    bool busy = false;
    std::atomic<bool> asideFinished{false};

    std::unique_ptr<Login> login;
    LoginStage stage;
    std::string username;
    Clock::TimePoint loginStarted{};
    int failedLogins = 0;
    // After a failed login: when the next prompt is due.
    std::optional<Clock::TimePoint> retryAt;
    bool waitingForToken = false;
    Clock::TimePoint waitingSince{};
};
