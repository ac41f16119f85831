/*
 * The constructor opens one inotify descriptor for all the directories, and waitForChange polls
 * it, then empties it. Without a valid descriptor the wait is a plain sleep.
 */
#include "foundation/directorywatch.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "foundation/logging.h"

namespace {

constexpr uint32_t kChanges =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_ATTRIB;
// Room for a few events at once; more wait for the next read.
constexpr size_t kEventBytes = 4096;

int watch(std::initializer_list<const char*> paths) {
    // Non-blocking, because waitForChange reads until nothing is left; a blocking descriptor would
    // hang there after the last event.
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) {
        LOG_ERROR("cannot watch directories: %s", strerror(errno));
        return -1;
    }
    for (const char* path : paths) {
        if (inotify_add_watch(fd, path, kChanges) < 0) {
            LOG_ERROR("cannot watch %s: %s", path, strerror(errno));
            // One path that fails gives up the others too, so the caller looks on a timer instead
            // of missing that directory's changes.
            close(fd);
            return -1;
        }
    }
    return fd;
}

}  // namespace

DirectoryWatch::DirectoryWatch(std::initializer_list<const char*> paths, Clock::Duration fallback)
    : fd(watch(paths)), fallback(fallback) {}

void DirectoryWatch::waitForChange(std::optional<Clock::Duration> timeout) {
    if (!fd.valid()) {
        Clock::sleepFor(timeout ? std::min(*timeout, fallback) : fallback);
        return;
    }
    // A negative time makes poll wait without limit.
    int ms = -1;
    if (timeout)
        ms = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::real(*timeout)).count());
    pollfd wanted{fd.get(), POLLIN, 0};
    // A timeout and an interrupting signal both end the wait here, so a return does not prove that
    // something changed.
    if (poll(&wanted, 1, ms) <= 0)
        return;
    // Every event waiting is taken: one look answers them all.
    alignas(inotify_event) char events[kEventBytes];
    while (read(fd.get(), events, sizeof events) > 0) {
    }
}
