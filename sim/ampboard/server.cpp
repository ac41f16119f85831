/*
 * Runs one epoll loop over packet sockets for the bus nodes, a stream socket for control lines,
 * and the board watch. listen() has to succeed before run(), since it creates the epoll instance
 * and registers the descriptors. run() then accepts clients and passes each ready connection to
 * serveBus(), readControl() or writeControl(). A null node marks the control side in listeners and
 * connections alike. drop() frees the connection, so a caller must not touch its pointer
 * afterwards.
 */
#include "server.h"

#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "board.h"
#include "control.h"
#include "hardware/buses/busframe.h"

namespace ampboard {

namespace {

constexpr int kBacklog = 16;
constexpr int kEventsPerWait = 16;
constexpr size_t kReadChunk = 4096;

bool bindTo(int fd, const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The terminating zero has to fit too, so a path exactly as long as sun_path is refused.
    if (path.size() >= sizeof address.sun_path)
        return false;
    memcpy(address.sun_path, path.c_str(), path.size() + 1);
    // bind() fails when the path already exists, as it does after an earlier run.
    unlink(path.c_str());
    return bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

}  // namespace

// The packet buffer is sized once for the largest frame and payload, so serveBus() can receive any
// valid request in one call.
Server::Server(Board& board, std::string controlPath)
    : board(board),
      controlPath(std::move(controlPath)),
      packet(sizeof(BusFrame) + kBusFrameMaxPayload) {}

// Closes descriptors only; the socket files stay in place until a later start replaces them.
Server::~Server() {
    for (auto& entry : connections)
        close(entry.first);
    for (auto& listener : listeners)
        close(listener->fd);
    if (epoll >= 0)
        close(epoll);
}

// The socket is made at boundPath, while path is the name used in messages; the two differ only
// for the control socket.
bool Server::listenOn(const std::string& path, int type, BusNodeModel* node,
                      const std::string& boundPath) {
    const int fd = socket(AF_UNIX, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    // bind() creates the file under the process's umask, so chmod() is needed to give all users
    // read and write permission on it.
    if (fd < 0 || !bindTo(fd, boundPath) || chmod(boundPath.c_str(), 0666) != 0 ||
        ::listen(fd, kBacklog) != 0) {
        fprintf(stderr, "ampboard: cannot serve %s: %s\n", path.c_str(), strerror(errno));
        if (fd >= 0)
            close(fd);
        return false;
    }
    listeners.push_back(std::make_unique<Listener>(Listener{fd, node}));
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = fd;
    epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &event);
    return true;
}

bool Server::listen() {
    epoll = epoll_create1(EPOLL_CLOEXEC);
    if (epoll < 0) {
        perror("ampboard: epoll");
        return false;
    }
    for (BusNodeModel* node : board.nodes()) {
        // SOCK_SEQPACKET keeps message boundaries, which lets serveBus() treat one receive as one
        // whole request.
        if (!listenOn(node->path(), SOCK_SEQPACKET, node, node->path()))
            return false;
    }
    if (board.watch.fd() >= 0) {
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.fd = board.watch.fd();
        epoll_ctl(epoll, EPOLL_CTL_ADD, board.watch.fd(), &event);
    }
    // Bound under another name and moved into place once it accepts: whoever sees the control
    // socket finds the whole simulator ready.
    const std::string pending = controlPath + ".new";
    if (!listenOn(controlPath, SOCK_STREAM, nullptr, pending))
        return false;
    // The listening socket stays attached to its file through the rename, and an older file at the
    // final path is replaced in one step.
    if (rename(pending.c_str(), controlPath.c_str()) != 0) {
        fprintf(stderr, "ampboard: cannot serve %s: %s\n", controlPath.c_str(), strerror(errno));
        return false;
    }
    return true;
}

size_t Server::count(bool bus) const {
    size_t n = 0;
    for (const auto& entry : connections) {
        if ((entry.second->node != nullptr) == bus)
            ++n;
    }
    return n;
}

void Server::accept(const Listener& listener) {
    // Takes one client per event. The registration is level-triggered, so clients still queued
    // wake the next wait.
    const int fd = accept4(listener.fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0)
        return;
    const bool bus = listener.node != nullptr;
    // Over the bound: closed at once, so the client sees a failure instead of waiting.
    if (count(bus) >= (bus ? kMaxBusConnections : kMaxControlConnections)) {
        close(fd);
        return;
    }
    auto connection = std::make_unique<Connection>();
    connection->fd = fd;
    connection->node = listener.node;
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = fd;
    epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &event);
    connections[fd] = std::move(connection);
}

void Server::drop(Connection* connection) {
    // Copied first because erasing the map entry destroys the Connection that holds it.
    const int fd = connection->fd;
    epoll_ctl(epoll, EPOLL_CTL_DEL, fd, nullptr);
    close(fd);
    connections.erase(fd);
}

void Server::serveBus(Connection* connection) {
    iovec into{packet.data(), packet.size()};
    msghdr message{};
    message.msg_iov = &into;
    message.msg_iovlen = 1;
    const ssize_t n = recvmsg(connection->fd, &message, 0);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    BusFrame request{};
    if (n >= static_cast<ssize_t>(sizeof request))
        memcpy(&request, packet.data(), sizeof request);
    // Closed, or not a packet of busframe.h: the client goes.
    if (n < static_cast<ssize_t>(sizeof request) || (message.msg_flags & MSG_TRUNC) ||
        request.size != static_cast<size_t>(n) - sizeof request) {
        drop(connection);
        return;
    }
    connection->node->countExchange();
    // The reply's payload goes into a buffer kept from request to request, and out with its
    // frame in one send.
    reply.clear();
    const int32_t value = connection->node->serve(request, packet.data() + sizeof request, reply);
    // A failed request answers with its negative code alone, even if serve() had already added
    // payload.
    if (value < 0)
        reply.clear();
    // The operation and request code are echoed from the request, and the size counts only the
    // payload after the frame.
    BusFrame answer{static_cast<uint32_t>(reply.size()), request.op, 0, request.request, value};
    iovec parts[2] = {{&answer, sizeof answer}, {reply.data(), reply.size()}};
    msghdr out{};
    out.msg_iov = parts;
    out.msg_iovlen = reply.empty() ? 1 : 2;
    // A client waits for each reply before its next request, so there is always room; one that
    // does not has broken the protocol.
    if (sendmsg(connection->fd, &out, MSG_DONTWAIT | MSG_NOSIGNAL) !=
        static_cast<ssize_t>(sizeof answer + reply.size()))
        drop(connection);
}

void Server::readControl(Connection* connection) {
    char chunk[kReadChunk];
    const ssize_t n = read(connection->fd, chunk, sizeof chunk);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (n <= 0) {
        drop(connection);
        return;
    }
    connection->input.append(chunk, static_cast<size_t>(n));
    size_t end;
    // A read can end inside a line or bring several. Complete lines are answered in order and the
    // rest waits for more: after "a\nb\nc", a and b are answered and c stays in input.
    while ((end = connection->input.find('\n')) != std::string::npos) {
        const std::string line = connection->input.substr(0, end);
        connection->input.erase(0, end + 1);
        connection->output += runControlRequest(board, line);
        connection->output += '\n';
    }
    // Complete lines are gone by now, so this measures only the unfinished one.
    if (connection->input.size() > kMaxControlLine) {
        connection->output += R"({"ok":false,"error":"request line too long"})";
        connection->output += '\n';
        connection->input.clear();
    }
    writeControl(connection);
}

void Server::writeControl(Connection* connection) {
    while (!connection->output.empty()) {
        const ssize_t n = send(connection->fd, connection->output.data(), connection->output.size(),
                               MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN) {
            drop(connection);
            return;
        }
        if (n < 0)
            break;
        connection->output.erase(0, static_cast<size_t>(n));
    }
    // Checked after the socket has taken what it can, so the bound applies to what is still
    // unsent, not to the size of an answer.
    if (connection->output.size() > kMaxControlBacklog) {
        drop(connection);
        return;
    }
    // EPOLLOUT is requested only while output is left. An idle socket is nearly always writable,
    // and asking for it then would make every wait return at once.
    const bool writing = !connection->output.empty();
    if (writing != connection->writing) {
        connection->writing = writing;
        epoll_event event{};
        event.events = writing ? EPOLLIN | EPOLLOUT : EPOLLIN;
        event.data.fd = connection->fd;
        epoll_ctl(epoll, EPOLL_CTL_MOD, connection->fd, &event);
    }
}

void Server::run() {
    epoll_event events[kEventsPerWait];
    for (;;) {
        const int n = epoll_wait(epoll, events, kEventsPerWait, -1);
        // What the program did to the board's files comes before what it asks next. A change
        // made before a request was sent is ready before the request: it shows in the same
        // wait, unless the wait's list is full.
        bool changed = n == kEventsPerWait;
        for (int i = 0; i < n; ++i)
            changed = changed || events[i].data.fd == board.watch.fd();
        for (int i = 0; i < n; ++i) {
            const int fd = events[i].data.fd;
            // Repeated before each event of such a batch, so changes made while earlier events
            // were being served are picked up too.
            if (changed)
                board.watch.drain();
            bool listened = false;
            for (const auto& listener : listeners) {
                if (listener->fd == fd) {
                    accept(*listener);
                    listened = true;
                }
            }
            // The watch's descriptor is neither a listener nor a connection, so its event ends
            // here with the drain already done.
            const auto found = connections.find(fd);
            if (listened || found == connections.end())
                continue;
            Connection* connection = found->second.get();
            if (connection->node) {
                serveBus(connection);
            } else if (events[i].events & EPOLLOUT) {
                // Pending output goes first. Input that is ready in the same event stays in the
                // socket and is reported again by the next wait.
                writeControl(connection);
            } else {
                readControl(connection);
            }
        }
    }
}

}  // namespace ampboard
