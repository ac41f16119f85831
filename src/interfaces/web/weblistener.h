#pragma once

#include <string>

// The listening socket of the web port. The server accepts from it itself rather than leaving
// that to the library, so that it can leave descriptors in reserve, rest while the process has
// none left (instead of trying again at once, for ever) and see a peer's address before the
// connection costs more than its descriptor.

// A socket listening on the port on every address (IPv6 and IPv4 where the system has IPv6,
// IPv4 alone otherwise), non-blocking; -1, with a log line, when it cannot be had.
int openWebListener(int port);

struct WebAccepted {
    int fd = -1;          // the connection, non-blocking; -1 when none was accepted
    int error = 0;        // why accept failed; 0 when no connection was waiting
    std::string address;  // the peer's address (an IPv4 address as such, also over IPv6)
};

// The next connection waiting on the listener.
WebAccepted acceptWebConnection(int listenFd);

// True when a descriptor numbered fd leaves kWebDescriptorReserve of the process's limit free
// (descriptors are handed out lowest first: every number below fd is taken).
bool leavesDescriptorReserve(int fd);

// True when accept failed for want of descriptors or memory: trying again at once would fail
// again, and the listener stays readable.
bool mustRestAfter(int error);
