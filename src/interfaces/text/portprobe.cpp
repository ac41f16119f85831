/*
 * Finds out whether a TCP port can be bound by binding a short-lived socket to it; a failure to
 * create the socket also counts as not free.
 */
#include "interfaces/text/portprobe.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "foundation/logging.h"

bool IsPortFree(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        LOG_ERROR("port %d probe: socket: %s", port, strerror(errno));
        return false;
    }
    const int on = 1;
    // Without this, connections of an earlier listener still in TIME_WAIT could make the bind
    // fail.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (!bound)
        LOG_INFO("port %d cannot be bound: %s", port, strerror(errno));
    // Closed after the log line, since close may change errno.
    close(fd);
    return bound;
}
