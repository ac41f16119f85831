/*
 * Keeps the list of connected SSH clients and ends those that must go. The list holds each
 * client's socket, deadline and stage, while two PendingPlaces, one for each stage before login,
 * decide who may come in and who makes room; the place number ties the two together. A client
 * normally goes through enter, exchanged, loggedIn and leave in that order, and one mutex covers
 * all of this state. Ending a client only shuts its socket down and marks it: its entry stays
 * until leave is called for it.
 */
#include "interfaces/ssh/sshplaces.h"

#include <sys/socket.h>

#include <algorithm>
#include <thread>

#include "foundation/logdigest.h"
#include "foundation/logging.h"
#include "interfaces/ssh/constants.h"

namespace {

LogDigest refusals("ssh clients refused");
LogDigest pushedOut("ssh clients not logged in closed for a newcomer");
LogDigest late("ssh clients not logged in in time");

const char* refusal(PendingPlaces::Verdict verdict) {
    switch (verdict) {
        case PendingPlaces::Verdict::AddressFull:
            return "too many clients from its address";
        case PendingPlaces::Verdict::Full:
            return "every place held by a client logged in or sending its password";
        case PendingPlaces::Verdict::Penalized:
            return "every place held, and its address failed a login lately";
        case PendingPlaces::Verdict::Admitted:
            break;
    }
    return "";
}

}  // namespace

SshPlaces::SshPlaces() : entrance(kSshEntrance), authentication(kSshAuthentication) {
    // Started in the body, when every member is ready for it. The detached thread keeps using this
    // object, so the object must not be destroyed while the process runs.
    std::thread([this] { watch(); }).detach();
}

SshPlaces::Client* SshPlaces::find(Place place) {
    for (Client& c : clients) {
        if (c.place == place)
            return &c;
    }
    return nullptr;
}

bool SshPlaces::admit(PendingPlaces& stage, const std::string& address, Clock::TimePoint now,
                      size_t outside) {
    const PendingPlaces::Decision decision = stage.admit(address, now, outside);
    if (decision.verdict != PendingPlaces::Verdict::Admitted) {
        if (refusals.admit(address))
            LOG_INFO("ssh client from %s refused: %s", address.c_str(), refusal(decision.verdict));
        return false;
    }
    if (decision.displaced) {
        if (Client* displaced = find(*decision.displaced)) {
            if (pushedOut.admit(address))
                LOG_INFO("ssh client from %s not logged in makes room for one from %s",
                         displaced->address.c_str(), address.c_str());
            end(*displaced);
        }
    }
    return true;
}

SshPlaces::Place SshPlaces::enter(int fd, const std::string& address, Clock::TimePoint deadline) {
    std::lock_guard<std::mutex> lock(mutex);
    const Clock::TimePoint now = Clock::now();
    if (!admit(entrance, address, now, 0))
        return 0;
    const Place place = nextPlace++;
    clients.push_back({place, fd, address, deadline, Stage::Entrance, false});
    entrance.add(place, address, now);
    // The watcher may be asleep without a timeout or until a later deadline; it has to reckon with
    // this one.
    changed.notify_one();
    return place;
}

bool SshPlaces::exchanged(Place place) {
    std::lock_guard<std::mutex> lock(mutex);
    Client* client = find(place);
    if (!client || client->ended)
        return false;
    entrance.remove(place);
    // Logged-in clients have left the authentication stage but still use up its places, so they
    // are passed along as held outside it: with 8 places and 3 logged in, 5 remain for clients
    // still authenticating.
    const size_t loggedIn =
        static_cast<size_t>(std::count_if(clients.begin(), clients.end(), [](const Client& c) {
            return !c.ended && c.stage == Stage::LoggedIn;
        }));
    const Clock::TimePoint now = Clock::now();
    // The client pointer stays good across this call: ending a displaced client marks its entry
    // and erases nothing from the vector.
    if (!admit(authentication, client->address, now, loggedIn)) {
        end(*client);
        return false;
    }
    client->stage = Stage::Authentication;
    authentication.add(place, client->address, now);
    authentication.setProgress(place, PendingPlaces::Progress::Spoke);
    return true;
}

void SshPlaces::checking(Place place, bool sending) {
    std::lock_guard<std::mutex> lock(mutex);
    authentication.setProgress(
        place, sending ? PendingPlaces::Progress::Authenticating : PendingPlaces::Progress::Spoke);
}

void SshPlaces::refused(Place place) {
    std::lock_guard<std::mutex> lock(mutex);
    if (const Client* client = find(place))
        authentication.penalize(client->address, Clock::now());
}

bool SshPlaces::loggedIn(Place place) {
    std::lock_guard<std::mutex> lock(mutex);
    Client* client = find(place);
    if (!client || client->ended)
        return false;
    // From here the watcher passes the client over, and exchanged() counts it among the outside
    // places.
    client->stage = Stage::LoggedIn;
    authentication.remove(place);
    return true;
}

bool SshPlaces::ended(Place place) {
    std::lock_guard<std::mutex> lock(mutex);
    const Client* client = find(place);
    return !client || client->ended;
}

void SshPlaces::leave(Place place) {
    std::lock_guard<std::mutex> lock(mutex);
    entrance.remove(place);
    authentication.remove(place);
    clients.erase(std::remove_if(clients.begin(), clients.end(),
                                 [place](const Client& c) { return c.place == place; }),
                  clients.end());
}

void SshPlaces::end(Client& client) {
    // Shut down but not closed: the descriptor stays taken until the session is freed, so its
    // number cannot meanwhile name another connection.
    shutdown(client.fd, SHUT_RDWR);
    client.ended = true;
    entrance.remove(client.place);
    authentication.remove(client.place);
}

void SshPlaces::watch() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        const Clock::TimePoint now = Clock::now();
        const Clock::TimePoint* next = nullptr;
        for (Client& c : clients) {
            if (c.ended || c.stage == Stage::LoggedIn)
                continue;
            if (c.deadline <= now) {
                if (late.admit(c.address))
                    LOG_INFO("ssh client not logged in within %d s: closed",
                             static_cast<int>(kSshLoginGrace.count()));
                (c.stage == Stage::Entrance ? entrance : authentication).penalize(c.address, now);
                end(c);
            } else if (!next || c.deadline < *next) {
                next = &c.deadline;
            }
        }
        // The pointer into the vector is read before the wait gives up the mutex; afterwards the
        // vector may change, so each round searches afresh.
        if (next)
            changed.wait_for(lock, Clock::real(*next - now));
        else
            changed.wait(lock);
    }
}
