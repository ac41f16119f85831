#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/clock.h"
#include "interfaces/pendingplaces.h"

// The SSH server's places for clients. A new client holds a place of the entrance until its key
// exchange is done, then one of the places in authentication, which it keeps once logged in
// (kSshMaxClients of those at most, logged in or not). When a stage's places are all held, a
// newcomer to it takes the place of a client not logged in as PendingPlaces says: so a client
// that has not finished its key exchange pushes out only another such, never one typing its
// password, and connections that never log in keep nobody out. A client has until its deadline
// to log in (key exchange, password, channel) or it is ended. Ending a client shuts its socket
// down: its own thread, waiting in the library, sees the connection end and leaves. A thread of
// its own ends the late ones.
class SshPlaces {
public:
    // A client's place; 0 is none.
    using Place = uint64_t;

    SshPlaces();

    // A place in the entrance for the client on the socket fd, from the address, until its
    // deadline to log in; 0 when there is none for it.
    Place enter(int fd, const std::string& address, Clock::TimePoint deadline);
    // The client's key exchange is done: true when it has a place in authentication, false
    // when it has none or was already ended.
    bool exchanged(Place place);
    // The client's password is being checked or waits in line for it (true), or no longer.
    void checking(Place place, bool sending);
    // The client's password was refused: its address is penalised.
    void refused(Place place);
    // The client has logged in and keeps its place: true, or false when it was already ended.
    bool loggedIn(Place place);
    // Whether the client was ended (pushed out, too late).
    bool ended(Place place);
    // The client is done: called before its socket is closed.
    void leave(Place place);

private:
    enum class Stage { Entrance, Authentication, LoggedIn };
    struct Client {
        Place place;
        int fd;
        std::string address;
        Clock::TimePoint deadline;
        Stage stage;
        // Its socket is shut down; its thread has yet to leave.
        bool ended;
    };

    Client* find(Place place);
    // Takes a place of the stage's; one whose place it takes is ended. False when none.
    bool admit(PendingPlaces& stage, const std::string& address, Clock::TimePoint now,
               size_t outside);
    void watch();
    // Shuts the client's socket down. Called with mutex held, so that the socket is still its.
    void end(Client& client);

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Client> clients;
    PendingPlaces entrance;
    PendingPlaces authentication;
    Place nextPlace = 1;
};
