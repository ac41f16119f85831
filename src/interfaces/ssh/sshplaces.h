#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "foundation/clock.h"
#include "interfaces/text/logthrottle.h"

// The SSH server's places for clients, at most kSshMaxClients at once. A client has until its
// deadline to log in (key exchange, password, channel) or it is ended; and when every place is
// taken, a new client takes the place of the one that has waited longest without logging in,
// so that connections that never log in keep nobody out. A logged-in client keeps its place
// until it leaves. Ending a client shuts its socket down: its own thread, waiting in the
// library, sees the connection end and leaves. A thread of its own ends the late ones.
class SshPlaces {
public:
    // A client's place; 0 is none.
    using Place = uint64_t;

    SshPlaces();

    // A place for the client on the socket fd until its deadline to log in; 0 when every place
    // holds a logged-in client.
    Place take(int fd, Clock::TimePoint deadline);
    // The client has logged in and keeps its place: true, or false when it was already ended.
    bool loggedIn(Place place);
    // The client is done: called before its socket is closed.
    void leave(Place place);

private:
    struct Client {
        Place place;
        int fd;
        Clock::TimePoint deadline;
        bool loggedIn;
        // Its socket is shut down; its thread has yet to leave.
        bool ended;
    };

    void watch();
    // Shuts the client's socket down. Called with mutex held, so that the socket is still its.
    void end(Client& client);

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Client> clients;
    Place nextPlace = 1;
    LogThrottle refusalLog;
    LogThrottle lateLog;
};
