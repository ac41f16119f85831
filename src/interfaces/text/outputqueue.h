#pragma once

#include <cstddef>
#include <string>

// What one connection has still to send on its non-blocking socket. Writes go out in the
// order they came, each whole: what the socket does not take at once waits here and is sent
// as the socket drains. The bytes waiting never pass the bound: a write that would make them
// do is refused whole, and the connection is then beyond saving; only bytes the socket has
// refused count towards it. While gathering, writes wait here and leave together at the next
// flush: the replies to many lines cost one send. Not locked: the connection that owns it
// guards it.
class OutputQueue {
public:
    enum class Result {
        Sent,      // nothing waits
        Waiting,   // bytes wait for the socket to drain
        Gathered,  // the write waits for the flush that ends the gathering
        Overflow,  // the write would pass the bound: nothing of it was kept
        Failed,    // the socket failed (the peer is gone)
    };

    explicit OutputQueue(size_t bound) : bound(bound) {}

    Result write(int fd, const char* data, size_t length);
    // Sends what waits, as far as the socket takes it.
    Result flush(int fd);
    // Writes from here on wait for the next flush, which ends the gathering.
    void gather() { gathering = true; }
    size_t size() const { return waiting.size(); }

private:
    // Bytes of data the socket took: length on success, -1 when it failed.
    static long sendSome(int fd, const char* data, size_t length);
    Result sendWaiting(int fd);

    const size_t bound;
    std::string waiting;
    bool gathering = false;
};
