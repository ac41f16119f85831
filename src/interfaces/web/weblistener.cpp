#include "interfaces/web/weblistener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "foundation/logging.h"
#include "foundation/socketaddress.h"
#include "interfaces/web/constants.h"

namespace {

// The kernel takes at most net.core.somaxconn: a burst of connects waits in the queue.
constexpr int kWebListenBacklog = INT_MAX;

int listenOn(int family, int port) {
    const int fd = socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const int on = 1;
    const int off = 0;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_storage address{};
    socklen_t length = 0;
    if (family == AF_INET6) {
        setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
        auto* in6 = reinterpret_cast<sockaddr_in6*>(&address);
        in6->sin6_family = AF_INET6;
        in6->sin6_addr = in6addr_any;
        in6->sin6_port = htons(static_cast<uint16_t>(port));
        length = sizeof *in6;
    } else {
        auto* in4 = reinterpret_cast<sockaddr_in*>(&address);
        in4->sin_family = AF_INET;
        in4->sin_addr.s_addr = htonl(INADDR_ANY);
        in4->sin_port = htons(static_cast<uint16_t>(port));
        length = sizeof *in4;
    }
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), length) < 0 ||
        listen(fd, kWebListenBacklog) < 0) {
        const int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

}  // namespace

int openWebListener(int port) {
    int fd = listenOn(AF_INET6, port);
    if (fd < 0 && (errno == EAFNOSUPPORT || errno == EADDRNOTAVAIL))
        fd = listenOn(AF_INET, port);
    if (fd < 0)
        LOG_ERROR("web port %d: cannot listen: %s", port, strerror(errno));
    return fd;
}

WebAccepted acceptWebConnection(int listenFd) {
    WebAccepted accepted;
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    accepted.fd = accept4(listenFd, reinterpret_cast<sockaddr*>(&address), &length,
                          SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (accepted.fd < 0) {
        const int error = errno;
        // Nothing waits, or the peer left before it was accepted.
        if (error != EAGAIN && error != EWOULDBLOCK && error != EINTR && error != ECONNABORTED)
            accepted.error = error;
        return accepted;
    }
    // Each text goes out as it is written: with Nagle's algorithm a text written while the
    // page has not yet acknowledged the one before would wait for that acknowledgement, which
    // the page may delay by tens of milliseconds.
    const int on = 1;
    setsockopt(accepted.fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    // A page whose machine vanished without closing (asleep, out of range) is found out
    // instead of holding its place for ever: by keepalive while nothing waits to reach it, and
    // by the same time for data it never acknowledges.
    setsockopt(accepted.fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    setsockopt(accepted.fd, IPPROTO_TCP, TCP_KEEPIDLE, &kWebKeepaliveIdleSeconds,
               sizeof kWebKeepaliveIdleSeconds);
    setsockopt(accepted.fd, IPPROTO_TCP, TCP_KEEPCNT, &kWebKeepaliveProbes,
               sizeof kWebKeepaliveProbes);
    setsockopt(accepted.fd, IPPROTO_TCP, TCP_KEEPINTVL, &kWebKeepaliveIntervalSeconds,
               sizeof kWebKeepaliveIntervalSeconds);
    const unsigned unacknowledgedMs =
        (kWebKeepaliveIdleSeconds + kWebKeepaliveProbes * kWebKeepaliveIntervalSeconds) * 1000;
    setsockopt(accepted.fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &unacknowledgedMs,
               sizeof unacknowledgedMs);
    accepted.address = SocketAddressText(address);
    return accepted;
}

bool leavesDescriptorReserve(int fd) {
    rlimit limit{};
    return getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
           static_cast<rlim_t>(fd) + kWebDescriptorReserve < limit.rlim_cur;
}

bool mustRestAfter(int error) {
    return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}
