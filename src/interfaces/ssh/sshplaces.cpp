#include "interfaces/ssh/sshplaces.h"

#include <sys/socket.h>

#include <algorithm>
#include <thread>

#include "foundation/logging.h"
#include "interfaces/ssh/constants.h"

SshPlaces::SshPlaces() : refusalLog(kSshRefusalLogInterval), lateLog(kSshRefusalLogInterval) {
    std::thread([this] { watch(); }).detach();
}

SshPlaces::Place SshPlaces::take(int fd, Clock::TimePoint deadline) {
    std::lock_guard<std::mutex> lock(mutex);
    const auto held =
        std::count_if(clients.begin(), clients.end(), [](const Client& c) { return !c.ended; });
    if (held >= kSshMaxClients) {
        Client* waiting = nullptr;
        for (Client& c : clients) {
            if (!c.ended && !c.loggedIn && (!waiting || c.deadline < waiting->deadline))
                waiting = &c;
        }
        const Clock::TimePoint now = Clock::now();
        if (!waiting) {
            if (refusalLog.allow(now))
                LOG_INFO(
                    "ssh server serves %d clients: one refused (%d more since the last "
                    "report)",
                    kSshMaxClients, refusalLog.heldBack());
            return 0;
        }
        if (refusalLog.allow(now))
            LOG_INFO(
                "ssh server full: the client waiting longest to log in makes room (%d more "
                "since the last report)",
                refusalLog.heldBack());
        end(*waiting);
    }
    const Place place = nextPlace++;
    clients.push_back({place, fd, deadline, false, false});
    changed.notify_one();
    return place;
}

bool SshPlaces::loggedIn(Place place) {
    std::lock_guard<std::mutex> lock(mutex);
    for (Client& c : clients) {
        if (c.place == place) {
            c.loggedIn = !c.ended;
            return c.loggedIn;
        }
    }
    return false;
}

void SshPlaces::leave(Place place) {
    std::lock_guard<std::mutex> lock(mutex);
    clients.erase(std::remove_if(clients.begin(), clients.end(),
                                 [place](const Client& c) { return c.place == place; }),
                  clients.end());
}

void SshPlaces::end(Client& client) {
    shutdown(client.fd, SHUT_RDWR);
    client.ended = true;
}

void SshPlaces::watch() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        const Clock::TimePoint now = Clock::now();
        const Clock::TimePoint* next = nullptr;
        for (Client& c : clients) {
            if (c.ended || c.loggedIn)
                continue;
            if (c.deadline <= now) {
                if (lateLog.allow(now))
                    LOG_INFO(
                        "ssh client not logged in within %d s: closed (%d more since the "
                        "last report)",
                        static_cast<int>(kSshLoginGrace.count()), lateLog.heldBack());
                end(c);
            } else if (!next || c.deadline < *next) {
                next = &c.deadline;
            }
        }
        if (next)
            changed.wait_for(lock, Clock::real(*next - now));
        else
            changed.wait(lock);
    }
}
