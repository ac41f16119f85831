#include "interfaces/text/outputqueue.h"

#include <sys/socket.h>

#include <cerrno>

namespace {

// Keeps a queue that once held a burst from holding its memory for good.
constexpr size_t kKeptCapacity = 16 * 1024;

}  // namespace

long OutputQueue::sendSome(int fd, const char* data, size_t length) {
    size_t sent = 0;
    while (sent < length) {
        // A peer that has gone costs a failed send, never a signal.
        const ssize_t count = send(fd, data + sent, length - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                break;
            return -1;
        }
        sent += static_cast<size_t>(count);
    }
    return static_cast<long>(sent);
}

OutputQueue::Result OutputQueue::write(int fd, const char* data, size_t length) {
    size_t sent = 0;
    if (waiting.empty() && !gathering) {
        const long count = sendSome(fd, data, length);
        if (count < 0)
            return Result::Failed;
        sent = static_cast<size_t>(count);
        if (sent == length)
            return Result::Sent;
    }
    // Gathered bytes the socket may still take do not count towards the bound.
    if (gathering && waiting.size() + (length - sent) > bound && sendWaiting(fd) == Result::Failed)
        return Result::Failed;
    if (waiting.size() + (length - sent) > bound)
        return Result::Overflow;
    waiting.append(data + sent, length - sent);
    return gathering ? Result::Gathered : Result::Waiting;
}

OutputQueue::Result OutputQueue::flush(int fd) {
    gathering = false;
    return sendWaiting(fd);
}

OutputQueue::Result OutputQueue::sendWaiting(int fd) {
    if (waiting.empty())
        return Result::Sent;
    const long count = sendSome(fd, waiting.data(), waiting.size());
    if (count < 0)
        return Result::Failed;
    waiting.erase(0, static_cast<size_t>(count));
    if (!waiting.empty())
        return Result::Waiting;
    if (waiting.capacity() > kKeptCapacity)
        std::string().swap(waiting);
    return Result::Sent;
}
