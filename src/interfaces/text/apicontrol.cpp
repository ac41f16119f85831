/*
 * Runs the life cycle of a text command server: callers on other threads record what they want
 * under lifeMutex and write to an eventfd, and the server's own thread acts on it. That thread
 * loops in run: it copies the wanted listener, opens it, serves it in epoll_loop until the wish no
 * longer matches, closes everything and, after a pause, starts over or ends. The sockets and the
 * epoll descriptor are touched by this thread alone, so they need no lock. The faces must be
 * connected before start or restart, since both read the port through them.
 */
#include "interfaces/text/apicontrol.h"

#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "foundation/logging.h"
#include "foundation/settingtables.h"

ApiControl& ApiControl::getInstance() {
    // Never destroyed: its thread and other threads use it until the process ends.
    static ApiControl* instance = new ApiControl();
    return *instance;
}

ApiControl::ApiControl()
    : pendingLogins(kTelnetPendingLogins),
      loginChecks(kLoginChecks),
      wakeFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    if (wakeFd < 0)
        LOG_ERROR("eventfd: %s", strerror(errno));
}

ApiControl::~ApiControl() {
    if (wakeFd >= 0)
        close(wakeFd);
}

void ApiControl::connect(const HubFaces& faces) {
    this->faces.emplace(faces);
}

// A stored port that the setting's rule rejects does not keep the server down: it is logged and
// the default port is used instead.
ApiControl::Listener ApiControl::listener() const {
    const std::string portText = faces->accounts.GetTelnetSetting().port;
    int port = ParseDecimal(portText);
    if (!settingOf(&TelnetSetting::port).rule.allows(port)) {
        LOG_INFO("telnet port \"%s\" is invalid, using %d", portText.c_str(), kDefaultTelnetPort);
        port = kDefaultTelnetPort;
    }
    return {kTelnetBanner, htonl(INADDR_ANY),     port,
            "bind fail!",  "listen fail!",        ZLOG_LEVEL_INFO,
            true,          kTelnetMaxConnections, kTelnetDescriptorReserve};
}

int ApiControl::start() {
    // The settings are read before lifeMutex is taken, so the lock is not held during a call into
    // the hub.
    const Listener config = listener();
    std::lock_guard<std::mutex> lock(lifeMutex);
    wanted = true;
    wantedListener = config;
    lifeChanged.notify_all();
    wake();
    // A thread that is opening, serving or closing finds the wish at its next check. If it already
    // serves this port, nothing is reopened and the connections stay.
    if (phase != Phase::Stopped)
        return 1;
    if (!TinyThread::start()) {
        wanted = false;
        return 0;
    }
    // The new thread first needs lifeMutex in run, so it cannot see or change the phase before
    // this line has set it.
    phase = Phase::Opening;
    return 1;
}

void ApiControl::requestStop() {
    std::lock_guard<std::mutex> lock(lifeMutex);
    wanted = false;
    lifeChanged.notify_all();
    wake();
}

void ApiControl::restart() {
    const Listener config = listener();
    std::lock_guard<std::mutex> lock(lifeMutex);
    if (!wanted)
        return;
    wantedListener = config;
    // The port alone would not show a restart on the same port. The raised generation makes
    // stillWanted fail, which ends the serving loop.
    ++wantedGeneration;
    wake();
}

bool ApiControl::isRunning() const {
    std::lock_guard<std::mutex> lock(lifeMutex);
    return wanted && phase == Phase::Serving;
}

bool ApiControl::stillWanted(int port, unsigned generation) const {
    std::lock_guard<std::mutex> lock(lifeMutex);
    return wanted && wantedListener.port == port && wantedGeneration == generation;
}

void ApiControl::clearApiMap() {
    // The flag is set before the wake, so the thread that wakes finds it. The connections are
    // closed by the thread itself, since apiMap has no lock.
    clearRequested = true;
    wake();
}

// Writes add to the eventfd's counter, so several wakes before one read merge into one. EAGAIN
// means the counter is full; the descriptor is then readable already and the wake is not lost.
void ApiControl::wake() {
    const uint64_t one = 1;
    if (wakeFd >= 0 && ::write(wakeFd, &one, sizeof one) < 0 && errno != EAGAIN)
        LOG_ERROR("eventfd write: %s", strerror(errno));
}

int ApiControl::setNonBlocking(int fd) {
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0)
        flags = 0;
    return fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

void ApiControl::run() {
    for (;;) {
        unsigned generation;
        {
            std::lock_guard<std::mutex> lock(lifeMutex);
            // The check and the change to Stopped share one lock. A start therefore either comes
            // first and is seen here, or finds Stopped and launches a new thread.
            if (!wanted) {
                phase = Phase::Stopped;
                return;
            }
            serving = wantedListener;
            generation = wantedGeneration;
            phase = Phase::Opening;
        }
        // What was asked of an earlier listener is done by the one about to open.
        clearRequested = false;
        const bool opened = initApi(serving) == 0;
        {
            std::lock_guard<std::mutex> lock(lifeMutex);
            if (!opened) {
                // A listener that cannot be opened ends the thread; the next start tries again.
                wanted = false;
            } else if (wanted && wantedListener.port == serving.port &&
                       wantedGeneration == generation) {
                phase = Phase::Serving;
            }
        }
        if (opened)
            epoll_loop(serving.port, generation);
        {
            std::lock_guard<std::mutex> lock(lifeMutex);
            phase = Phase::Closing;
        }
        // Runs after a failed opening too, because initApi returns without closing the descriptors
        // it had already made.
        stop();
        if (opened)
            pauseBeforeReopening();
    }
}

void ApiControl::pauseBeforeReopening() {
    std::unique_lock<std::mutex> lock(lifeMutex);
    // A stop during the pause ends it early; the loop then finds nothing wanted.
    Clock::waitFor(lifeChanged, lock, std::chrono::milliseconds(kRestartPauseMs),
                   [this] { return !wanted; });
}

int ApiControl::initApi(const Listener& config) {
    listenFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd < 0) {
        AMP_LOG(config.failureLevel, "socket fail!");
        return -1;
    }
    const int on = 1;
    // Lets the port be bound again while connections of the previous listener linger in TIME_WAIT,
    // which a restart would otherwise run into.
    setsockopt(listenFd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = config.address;
    addr.sin_port = htons(static_cast<uint16_t>(config.port));
    if (bind(listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) < 0) {
        perror("bind");
        AMP_LOG(config.failureLevel, "%s", config.bindFailed);
        return -1;
    }
    if (listen(listenFd, kListenBacklog) < 0) {
        AMP_LOG(config.failureLevel, "%s", config.listenFailed);
        return -1;
    }
    epollFd = epoll_create1(EPOLL_CLOEXEC);
    if (epollFd < 0) {
        LOG_ERROR("epoll_create: %s", strerror(errno));
        return -1;
    }
    if (wakeFd >= 0) {
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.fd = wakeFd;
        epoll_ctl(epollFd, EPOLL_CTL_ADD, wakeFd, &event);
    }
    if (ctlEvent(listenFd, 1) < 0)
        return -1;
    acceptPaused = false;
    LOG_INFO("api server success start...%d!", listenFd);
    return 0;
}

int ApiControl::stop() {
    // The connections go first, while the epoll descriptor they are removed from is still open.
    // Those with work still running land in the retired list, which the next call waits for and
    // empties.
    closeAllConnections();
    closeRetired(true);
    if (listenFd >= 0)
        close(listenFd);
    listenFd = -1;
    if (epollFd >= 0)
        close(epollFd);
    epollFd = -1;
    return 0;
}
