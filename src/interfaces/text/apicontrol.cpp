#include "interfaces/text/apicontrol.h"

#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "control/systemcontrol.h"
#include "foundation/logging.h"
#include "interfaces/text/apibroadcaster.h"

ApiControl& ApiControl::getInstance() {
    // Never destroyed: its thread and other threads use it until the process ends.
    static ApiControl* instance = new ApiControl();
    return *instance;
}

ApiControl::ApiControl() : wakeFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    if (wakeFd < 0)
        LOG_ERROR("eventfd: %s", strerror(errno));
}

ApiControl::~ApiControl() {
    if (wakeFd >= 0)
        close(wakeFd);
}

int ApiControl::start() {
    std::lock_guard<std::mutex> lock(lifeMutex);
    keepServing = true;
    if (threadAlive)
        return 1;
    if (!TinyThread::start()) {
        keepServing = false;
        return 0;
    }
    threadAlive = true;
    return 1;
}

void ApiControl::requestStop() {
    keepServing = false;
    running = false;
    wake();
}

void ApiControl::restart() {
    if (!running)
        return;
    restartRequested = true;
    wake();
}

void ApiControl::clearApiMap() {
    clearRequested = true;
    wake();
}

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
    bool serve = true;
    while (serve) {
        // What was asked of an earlier listener is done by the one about to open.
        restartRequested = false;
        clearRequested = false;
        const bool opened = initApi() == 0;
        if (opened)
            epoll_loop();
        stop();
        serve = continueAfterStop(opened);
        if (serve)
            std::this_thread::sleep_for(std::chrono::milliseconds(kRestartPauseMs));
    }
}

bool ApiControl::continueAfterStop(bool served) {
    std::lock_guard<std::mutex> lock(lifeMutex);
    if (served && keepServing)
        return true;
    // A listener that cannot be opened ends the thread; the next start tries again.
    keepServing = false;
    threadAlive = false;
    return false;
}

int ApiControl::initApi() {
    SystemControl& hub = SystemControl::getInstance();
    const std::string portText = hub.withRecords([&] { return hub.telnet.port; });
    int port = ParseDecimal(portText);
    if (port < 1 || port > 65535) {
        LOG_INFO("telnet port \"%s\" is invalid, using %d", portText.c_str(), kDefaultTelnetPort);
        port = kDefaultTelnetPort;
    }
    return openListener(kTelnetBanner, htonl(INADDR_ANY), port,
                        {"bind fail!", "listen fail!", ZLOG_LEVEL_INFO}, true);
}

int ApiControl::openListener(const char* bannerText, in_addr_t address, int port,
                             const ListenerTexts& texts, bool login) {
    banner = bannerText;
    checksLogin = login;
    running = true;

    listenFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd < 0) {
        AMP_LOG(texts.failureLevel, "socket fail!");
        return -1;
    }
    const int on = 1;
    setsockopt(listenFd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = address;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (bind(listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) < 0) {
        perror("bind");
        AMP_LOG(texts.failureLevel, "%s", texts.bindFailed);
        return -1;
    }
    if (listen(listenFd, kListenBacklog) < 0) {
        AMP_LOG(texts.failureLevel, "%s", texts.listenFailed);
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
    LOG_INFO("api server success start...%d!", listenFd);
    return 0;
}

int ApiControl::stop() {
    closeAllConnections();
    if (listenFd >= 0)
        close(listenFd);
    listenFd = -1;
    if (epollFd >= 0)
        close(epollFd);
    epollFd = -1;
    running = false;
    return 0;
}

bool ApiControl::keepLooping() const {
    return running && keepServing && !restartRequested;
}

void ApiControl::epoll_loop() {
    epoll_event events[kEventsPerWait];
    while (keepLooping()) {
        if (clearRequested.exchange(false))
            closeAllConnections();
        closeExpiredLogins();
        // Woken for stop, restart and clearApiMap; a pending login needs its time-out seen.
        const int timeout = wakeFd < 0 ? 1 : anyLoginPending() ? 1000 : -1;
        const int count = epoll_wait(epollFd, events, kEventsPerWait, timeout);
        if (count < 0 && errno != EINTR) {
            LOG_ERROR("epoll_wait: %s", strerror(errno));
            return;
        }
        // After a clear the rest of the events may name descriptors that are closed now.
        for (int i = 0; i < count && keepLooping() && !clearRequested; ++i)
            handleEvent(events[i].data.fd, events[i].events);
    }
}

void ApiControl::handleEvent(int fd, uint32_t events) {
    if (fd == wakeFd) {
        uint64_t count;
        if (read(wakeFd, &count, sizeof count) < 0 && errno != EAGAIN)
            LOG_ERROR("eventfd read: %s", strerror(errno));
    } else if (events & (EPOLLERR | EPOLLHUP)) {
        LOG_INFO("epoll error");
        ctlEvent(fd, 0);
    } else if (fd == listenFd) {
        acceptConnection();
    } else if (events & EPOLLIN) {
        receive(fd);
    } else {
        LOG_INFO("unkonw epoll");
    }
}

void ApiControl::acceptConnection() {
    const int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
        if (errno != EAGAIN)
            perror("accept error");
        return;
    }
    if (ctlEvent(fd, 1) < 0)
        return;
    apiMap[fd]->greet(banner.c_str());
}

void ApiControl::receive(int fd) {
    const auto found = apiMap.find(fd);
    if (fd < 0 || found == apiMap.end() || !found->second)
        return;
    ApiHandle& handle = *found->second;
    const int room = std::min(kReceiveChunk, handle.freeSpace());
    const ssize_t count = recv(fd, handle.getFreeSpace(), static_cast<size_t>(room), 0);
    if (count < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (count <= 0 || handle.takeReceived(static_cast<int>(count)) == ApiHandle::Verdict::Close)
        ctlEvent(fd, 0);
}

int ApiControl::ctlEvent(int fd, int add) {
    if (!add) {
        epoll_ctl(epollFd, EPOLL_CTL_DEL, fd, nullptr);
        // The handle leaves the broadcaster before its descriptor number can be reused.
        apiMap.erase(fd);
        close(fd);
        if (fd == listenFd)
            listenFd = -1;
        LOG_INFO("fd: %d exit epoll", fd);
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
        LOG_DEBUG("--------------------fd: %d add epoll\n", fd);
        apiMap[fd] = std::make_unique<ApiHandle>(fd, &ApiBroadcaster::getInstance(),
                                                 loginForNewConnection());
    }
    LOG_INFO("fd: %d add epoll", fd);
    return 0;
}

void ApiControl::closeAllConnections() {
    LOG_INFO("Network change clearApiMap exit epoll");
    while (!apiMap.empty())
        ctlEvent(apiMap.begin()->first, 0);
}

std::unique_ptr<ApiHandle::Login> ApiControl::loginForNewConnection() const {
    if (!checksLogin)
        return nullptr;
    SystemControl& hub = SystemControl::getInstance();
    auto login = std::make_unique<ApiHandle::Login>();
    std::string timeout;
    const bool needed = hub.withRecords([&] {
        if (hub.telnet.needLogin != kLoginSwitchOn)
            return false;
        login->username = hub.telnet.username;
        login->passwordHash = hub.telnet.password;
        timeout = hub.telnet.timeout;
        return true;
    });
    if (!needed)
        return nullptr;
    const int seconds = ParseDecimal(timeout);
    login->timeoutSeconds = seconds > 0 ? seconds : kDefaultLoginTimeoutSeconds;
    return login;
}

bool ApiControl::anyLoginPending() const {
    return checksLogin && std::any_of(apiMap.begin(), apiMap.end(), [](const auto& entry) {
               return entry.second->loginPending();
           });
}

void ApiControl::closeExpiredLogins() {
    if (!checksLogin)
        return;
    std::vector<int> expired;
    for (const auto& [fd, handle] : apiMap) {
        if (handle->loginExpired())
            expired.push_back(fd);
    }
    for (const int fd : expired) {
        LOG_INFO("fd[%d] telnet login timed out", fd);
        apiMap[fd]->write(kLoginTimedOut, static_cast<int>(strlen(kLoginTimedOut)));
        ctlEvent(fd, 0);
    }
}
