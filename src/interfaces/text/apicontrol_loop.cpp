/*
 * Serves the listener and its connections on one thread: each round closes what was asked to be
 * closed, finishes work that ended aside, runs due timers, and then sleeps in epoll_wait until an
 * event or the nearest deadline. Accepted sockets pass the place checks in roomFor and are
 * registered by ctlEvent, which is also the way a connection leaves. The handles judge their own
 * input, output and timers and return a verdict; closing on that verdict is done here. Because
 * descriptor numbers are reused, those closed during a round are remembered until the next one, so
 * that late events cannot reach a newer connection.
 */
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <utility>

#include "foundation/logging.h"
#include "foundation/socketaddress.h"
#include "interfaces/text/apibroadcaster.h"
#include "interfaces/text/apicontrol.h"
#include "interfaces/text/textlogdigests.h"

void ApiControl::epoll_loop(int port, unsigned generation) {
    epoll_event events[kEventsPerWait];
    while (stillWanted(port, generation)) {
        // The exchange takes the request and resets it in one step, so a clear asked for during
        // the closing is kept for the next round.
        if (clearRequested.exchange(false))
            closeAllConnections();
        // Safe to forget only here, once the events of the last wait have been handled and before
        // new ones are fetched.
        closedSinceWait.clear();
        Clock::TimePoint now = Clock::now();
        finishAsideWork(now);
        const Clock::TimePoint next = runTimers(now);
        const int count = epoll_wait(epollFd, events, kEventsPerWait, waitMs(now, next));
        // An interrupted wait gives -1 with EINTR and simply goes round again. Another error
        // leaves the loop, and run then closes the listener and reopens it while the server is
        // still wanted.
        if (count < 0 && errno != EINTR) {
            LOG_ERROR("epoll_wait: %s", strerror(errno));
            return;
        }
        now = Clock::now();
        // After a clear the rest of the events may name descriptors that are closed now.
        for (int i = 0; i < count && !clearRequested; ++i)
            handleEvent(events[i].data.fd, events[i].events, now);
    }
}

void ApiControl::handleEvent(int fd, uint32_t events, Clock::TimePoint now) {
    // A descriptor closed earlier in this round may already stand for a new connection.
    if (std::find(closedSinceWait.begin(), closedSinceWait.end(), fd) != closedSinceWait.end())
        return;
    // Reading resets the counter; left unread, the eventfd would stay readable and every wait
    // would return at once. The wish behind the wake is looked up by the loop, not here.
    if (fd == wakeFd) {
        uint64_t count;
        if (read(wakeFd, &count, sizeof count) < 0 && errno != EAGAIN)
            LOG_ERROR("eventfd read: %s", strerror(errno));
        return;
    }
    if (events & (EPOLLERR | EPOLLHUP)) {
        const auto found = apiMap.find(fd);
        if (found == apiMap.end() || textConnectionErrors.admit(found->second->peerAddress()))
            LOG_INFO("epoll error");
        ctlEvent(fd, 0);
        return;
    }
    if (fd == listenFd) {
        acceptConnection(now);
        return;
    }
    const auto found = apiMap.find(fd);
    if (found == apiMap.end()) {
        LOG_INFO("unkonw epoll");
        return;
    }
    ApiHandle& handle = *found->second;
    ApiHandle::Verdict verdict = ApiHandle::Verdict::Keep;
    // Pending output goes before new input, and a handle whose flush asks for closing is not read
    // any more.
    if (events & EPOLLOUT)
        verdict = handle.flushOutput(now);
    if (verdict == ApiHandle::Verdict::Keep && (events & EPOLLIN))
        verdict = handle.receive(now);
    if (verdict == ApiHandle::Verdict::Close)
        ctlEvent(fd, 0);
}

// Takes one connection per event. Others in the backlog keep the listener readable, so they come
// in later rounds and connections already open get their turn in between.
void ApiControl::acceptConnection(Clock::TimePoint now) {
    sockaddr_storage peer{};
    socklen_t peerLength = sizeof peer;
    const int fd = accept4(listenFd, reinterpret_cast<sockaddr*>(&peer), &peerLength,
                           SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) {
        // Saved at once, because the calls that follow may overwrite errno.
        const int error = errno;
        if (error == EAGAIN || error == EWOULDBLOCK || error == EINTR || error == ECONNABORTED)
            return;
        // Out of descriptors or memory the listener stays readable: rest instead of spinning.
        if (error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM)
            pauseAccepting(now);
        if (textAcceptErrors.admit())
            fprintf(stderr, "accept error: %s\n", strerror(error));
        return;
    }
    const std::string address = SocketAddressText(peer);
    // Made before the place check, since whether a login is needed decides if the connection also
    // has to find a place among the pending ones.
    std::unique_ptr<ApiHandle::Login> login = loginForNewConnection();
    if (!roomFor(fd, address, login != nullptr, now)) {
        close(fd);
        return;
    }
    ctlEvent(fd, 1, now, address, std::move(login));
}

// Checks the limits in order and stops at the first that refuses. The pending logins are asked
// last, so a connection refused for lack of room displaces nobody.
bool ApiControl::roomFor(int fd, const std::string& peer, bool needsLogin, Clock::TimePoint now) {
    // A retired connection still holds its socket and its thread.
    const char* refused = nullptr;
    if (static_cast<int>(apiMap.size() + retired.size()) >= serving.maxConnections)
        refused = "every place taken";
    // Descriptors are handed out lowest first: every number below fd is taken.
    rlimit limit{};
    if (!refused && serving.descriptorReserve > 0 && getrlimit(RLIMIT_NOFILE, &limit) == 0 &&
        limit.rlim_cur != RLIM_INFINITY &&
        static_cast<rlim_t>(fd) + serving.descriptorReserve >= limit.rlim_cur)
        refused = "too few descriptors left";
    // Starts as Admitted, so when the pending logins are not asked the switch below leaves an
    // earlier refusal, or none, as it is.
    PendingPlaces::Decision decision{PendingPlaces::Verdict::Admitted, std::nullopt};
    if (!refused && needsLogin)
        decision = pendingLogins.admit(peer, now);
    switch (decision.verdict) {
        case PendingPlaces::Verdict::AddressFull:
            refused = "too many logins under way from that address";
            break;
        case PendingPlaces::Verdict::Full:
            refused = "every login under way is checking a password";
            break;
        case PendingPlaces::Verdict::Penalized:
            refused = "too many logins under way, and that address failed one lately";
            break;
        case PendingPlaces::Verdict::Admitted:
            break;
    }
    if (refused) {
        if (textRefused.admit(peer))
            LOG_INFO("port %d: connection refused from %s: %s", serving.port, peer.c_str(),
                     refused);
        return false;
    }
    if (decision.displaced) {
        const int displaced = static_cast<int>(*decision.displaced);
        if (telnetStrangersEnded.admit(peer))
            LOG_INFO("fd: %d not logged in gives its place to a connection from %s", displaced,
                     peer.c_str());
        // The new socket was accepted while the displaced one was still open, so the two numbers
        // differ. The closed number is remembered, and its events left in this round are skipped.
        ctlEvent(displaced, 0);
    }
    return true;
}

// An empty event mask keeps the listener registered but silent for new connections, which wait in
// the backlog. runTimers restores EPOLLIN once acceptResumeAt has passed.
void ApiControl::pauseAccepting(Clock::TimePoint now) {
    epoll_event event{};
    event.data.fd = listenFd;
    if (epoll_ctl(epollFd, EPOLL_CTL_MOD, listenFd, &event) == 0) {
        acceptPaused = true;
        acceptResumeAt = now + std::chrono::milliseconds(kAcceptPauseMs);
    }
}

// Adds a descriptor to the epoll set or, with add 0, removes and closes it; both the listener and
// the connections pass through here. The time, peer and login matter only when a connection is
// added. On a failed add a connection's descriptor is closed here, while the listener's is left
// for stop to close.
int ApiControl::ctlEvent(int fd, int add, Clock::TimePoint now, const std::string& peer,
                         std::unique_ptr<ApiHandle::Login> login) {
    if (!add) {
        const auto found = apiMap.find(fd);
        if (found != apiMap.end()) {
            const ApiHandle& handle = *found->second;
            // Chosen while the handle still exists, as only it knows whether its login was
            // pending.
            LogDigest& closed = !serving.telnet         ? localClosed
                                : handle.loginPending() ? telnetClosedBeforeLogin
                                                        : telnetClosed;
            if (closed.admit(handle.peerAddress()))
                LOG_INFO("fd: %d exit epoll", fd);
            pendingLogins.remove(static_cast<PendingPlaces::Id>(fd));
        }
        // Work running aside still uses the handle, so handle and socket move to the retired list
        // and the descriptor stays open. Its number cannot be reused until closeRetired closes it.
        if (found != apiMap.end() && found->second->asideBusy()) {
            found->second->retire();
            epoll_ctl(epollFd, EPOLL_CTL_DEL, fd, nullptr);
            retired.push_back(std::move(found->second));
            apiMap.erase(found);
            closedSinceWait.push_back(fd);
            return 0;
        }
        // The handle leaves the broadcaster before its descriptor number can be reused.
        apiMap.erase(fd);
        epoll_ctl(epollFd, EPOLL_CTL_DEL, fd, nullptr);
        close(fd);
        closedSinceWait.push_back(fd);
        if (fd == listenFd) {
            listenFd = -1;
            LOG_INFO("fd: %d exit epoll", fd);
        }
        return 0;
    }
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = fd;
    if (epoll_ctl(epollFd, EPOLL_CTL_ADD, fd, &event) < 0) {
        LOG_ERROR("fd: %d epoll_ctl: %s", fd, strerror(errno));
        if (fd != listenFd)
            close(fd);
        return -1;
    }
    setNonBlocking(fd);
    if (fd != listenFd) {
        setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &kSocketSendBuffer, sizeof kSocketSendBuffer);
        // Replies go out as they are written: the replies to pipelined lines must not wait
        // for the peer's delayed acknowledgement of the one before.
        const int on = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        LOG_DEBUG("--------------------fd: %d add epoll\n", fd);
        // Done after the registration succeeded, so a failed add leaves no pending place behind
        // under a closed descriptor.
        if (login)
            pendingLogins.add(static_cast<PendingPlaces::Id>(fd), peer, now);
        auto handle = std::make_unique<ApiHandle>(fd, &ApiBroadcaster::getInstance(), *faces,
                                                  epollFd, serving.telnet, std::move(login), peer);
        // Work that ends on another thread wakes epoll_wait through this call, and finishAsideWork
        // then picks up the result on the server's thread.
        if (wakeFd >= 0)
            handle->serveAside([this] { wake(); });
        handle->greet(serving.banner, now);
        apiMap[fd] = std::move(handle);
        if ((serving.telnet ? telnetOpened : localOpened).admit(peer))
            LOG_INFO("fd: %d add epoll", fd);
        return 0;
    }
    LOG_INFO("fd: %d add epoll", fd);
    return 0;
}

void ApiControl::closeAllConnections() {
    LOG_INFO("Network change clearApiMap exit epoll");
    // Always takes the first entry afresh, because ctlEvent erases it from the map and an iterator
    // held across the call would be invalid.
    while (!apiMap.empty())
        ctlEvent(apiMap.begin()->first, 0);
}

// The descriptors are collected first and handled afterwards, since closing one erases it from the
// map being walked. Retired connections follow without waiting for those still at work.
void ApiControl::finishAsideWork(Clock::TimePoint now) {
    std::vector<int> done;
    for (const auto& [fd, handle] : apiMap) {
        if (handle->asideDone())
            done.push_back(fd);
    }
    for (const int fd : done) {
        const auto found = apiMap.find(fd);
        if (found != apiMap.end() && found->second->finishAside(now) == ApiHandle::Verdict::Close)
            ctlEvent(fd, 0);
    }
    closeRetired(false);
}

void ApiControl::closeRetired(bool wait) {
    for (auto handle = retired.begin(); handle != retired.end();) {
        if (!wait && !(*handle)->asideDone()) {
            ++handle;
            continue;
        }
        (*handle)->finishAside(Clock::now());
        const int fd = (*handle)->fd();
        // The handle is destroyed before its descriptor is closed, so it never outlives the number
        // it holds.
        handle = retired.erase(handle);
        close(fd);
    }
}

Clock::TimePoint ApiControl::runTimers(Clock::TimePoint now) {
    if (acceptPaused && now >= acceptResumeAt) {
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.fd = listenFd;
        if (epoll_ctl(epollFd, EPOLL_CTL_MOD, listenFd, &event) == 0)
            acceptPaused = false;
        else
            acceptResumeAt = now + std::chrono::milliseconds(kAcceptPauseMs);
    }
    std::vector<std::pair<Clock::TimePoint, int>> due;
    for (const auto& [fd, handle] : apiMap) {
        const auto deadline = handle->deadline(now);
        if (deadline && *deadline <= now)
            due.emplace_back(handle->turn(), fd);
    }
    // Pairs sort by turn first and by descriptor second, so due connections are served in the
    // order of their turns and not of their numbers.
    std::sort(due.begin(), due.end());
    for (const auto& entry : due) {
        const auto found = apiMap.find(entry.second);
        if (found != apiMap.end() && found->second->onTimer(now) == ApiHandle::Verdict::Close)
            ctlEvent(entry.second, 0);
    }
    Clock::TimePoint next = acceptPaused ? acceptResumeAt : Clock::TimePoint::max();
    // The deadlines are asked again because the timers just run may have moved them or closed
    // their connections. One that is already past makes waitMs return 0.
    for (const auto& entry : apiMap) {
        const auto deadline = entry.second->deadline(now);
        if (deadline)
            next = std::min(next, *deadline);
    }
    return next;
}

// Turns the nearest deadline into epoll_wait's timeout: -1 waits without limit when there is none,
// and 0 only polls when it has passed.
int ApiControl::waitMs(Clock::TimePoint now, Clock::TimePoint next) const {
    if (next == Clock::TimePoint::max())
        return -1;
    if (next <= now)
        return 0;
    // Rounded up: a wait that ends early would only go round again.
    const auto real = Clock::real(next - now);
    // A remaining 0.4 ms becomes 1 and 2.1 ms becomes 3. Rounded down, 0.4 ms would be 0 and the
    // loop would spin until the deadline.
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(real).count();
    return static_cast<int>(std::min<decltype(ms)>(ms, INT_MAX));
}

// A null result means that the connection needs no login. The settings are read for each
// connection, so a changed switch or time-out applies to the next one accepted.
std::unique_ptr<ApiHandle::Login> ApiControl::loginForNewConnection() {
    if (!serving.telnet)
        return nullptr;
    const TelnetSetting telnet = faces->accounts.GetTelnetSetting();
    if (telnet.needLogin != kLoginSwitchOn)
        return nullptr;
    auto login = std::make_unique<ApiHandle::Login>();
    login->username = telnet.username;
    login->passwordHash = telnet.password;
    const int seconds = ParseDecimal(telnet.timeout);
    // A stored time-out that parses to 0 or less falls back to the default, so a login always has
    // a positive limit.
    login->timeoutSeconds = seconds > 0 ? seconds : kDefaultLoginTimeoutSeconds;
    // Both point into the server object and are shared by its connections, so the limits on
    // pending logins and password checks hold across all of them.
    login->checks = &loginChecks;
    login->places = &pendingLogins;
    return login;
}
