/*
 * Opens, reads, writes and closes a serial port through a non-blocking descriptor, with poll doing
 * the waiting. OpenDev, Write and Close change or use the port under the mutex, and Write leaves
 * its outcome in the stalled mark, which sets how long the next Write may wait. Read works on a
 * copy of the descriptor number and touches neither the mutex nor that mark.
 */
#include "foundation/ttybase.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "foundation/clock.h"
#include "foundation/logging.h"

TtyBase tty;

namespace {

using SteadyClock = std::chrono::steady_clock;

// A poll timeout in whole milliseconds, rounded up so that a short wait never becomes none.
int pollMs(SteadyClock::duration wait) {
    // A deadline already passed gives 0, which poll takes as no wait; a negative timeout would
    // make it wait without end.
    if (wait <= SteadyClock::duration::zero())
        return 0;
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(wait).count());
}

}  // namespace

TtyBase::TtyBase() = default;

TtyBase::~TtyBase() {
    if (fd >= 0)
        close(fd);
    fd = -1;
}

void TtyBase::flush() {
    tcflush(fd, TCIOFLUSH);
}

int TtyBase::OpenDev(const std::string& device) {
    // The device is opened before the lock is taken, so a slow open does not hold up a writer on
    // the old port.
    const int opened = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    {
        std::lock_guard<TimedLock> lock(mutex);
        stalled = false;
        const int old = fd;
        if (old >= 0) {
            flush();
            if (opened >= 0) {
                // The new description takes the old one's number in one step: a reader that
                // looked at `fd` before never reads from a number some other open reused.
                dup3(opened, old, O_CLOEXEC);
                close(opened);
                return 0;
            }
            close(old);
        }
        fd = opened;
    }
    if (opened < 0) {
        LOG_ERROR("Failed to open serial port: %s", device.c_str());
        return -1;
    }
    return 0;
}

int TtyBase::Write(const void* buffer, int length) {
    if (fd < 0) {
        errno = EBADF;
        return -1;
    }
    std::unique_lock<TimedLock> lock(mutex, std::defer_lock);
    if (!lock.try_lock_for(Clock::real(kWriteWait))) {
        errno = ETIMEDOUT;
        return -1;
    }
    // Checked again because Close or a failed OpenDev may have run while this thread waited for
    // the lock.
    if (fd < 0) {
        errno = EBADF;
        return -1;
    }
    const auto now = SteadyClock::now();
    // The wait for room starts anew after the wait for the lock, so one call can take about twice
    // kWriteWait. On a stalled port the deadline is now: a single attempt is made, and a full
    // queue ends it at once.
    const int written = writeUntil(static_cast<const char*>(buffer), length,
                                   stalled ? now : now + Clock::real(kWriteWait));
    // Any other outcome, even a different error, clears the mark and gives the next Write its full
    // wait again.
    stalled = written < 0 && errno == ETIMEDOUT;
    return written;
}

int TtyBase::writeUntil(const char* data, int length, SteadyClock::time_point deadline) {
    int written = 0;
    while (written < length) {
        const ssize_t sent = write(fd, data + written, static_cast<size_t>(length - written));
        if (sent > 0) {
            written += static_cast<int>(sent);
            continue;
        }
        if (sent < 0 && errno != EAGAIN && errno != EINTR)
            return -1;
        // The remaining time is worked out anew each round, so partial writes and signals do not
        // extend the deadline.
        const int waitMs = pollMs(deadline - SteadyClock::now());
        pollfd writable{fd, POLLOUT, 0};
        if (waitMs == 0 || poll(&writable, 1, waitMs) == 0) {
            errno = ETIMEDOUT;
            return -1;
        }
    }
    return written;
}

int TtyBase::Read(void* buffer, int size) {
    // One copy serves both poll and read, so a change of fd between them cannot mix two numbers or
    // pass -1 to read.
    const int port = fd;
    if (port < 0) {
        errno = EBADF;
        return -1;
    }
    pollfd readable{port, POLLIN, 0};
    const int ready = poll(&readable, 1, pollMs(Clock::real(kReadTimeout)));
    if (ready <= 0)
        return ready == 0 || errno == EINTR ? 0 : -1;
    const ssize_t got = read(port, buffer, static_cast<size_t>(size));
    if (got > 0)
        return static_cast<int>(got);
    if (got < 0)
        return errno == EAGAIN || errno == EINTR ? 0 : -1;
    // Readable with nothing to read: the line was hung up, the device is gone.
    errno = EIO;
    return -1;
}

void TtyBase::Close() {
    if (fd < 0)
        return;
    std::lock_guard<TimedLock> lock(mutex);
    if (fd < 0)
        return;
    // Bytes still queued are dropped, so data that Write has just accepted may not reach the line.
    flush();
    close(fd);
    fd = -1;
    stalled = false;
}
