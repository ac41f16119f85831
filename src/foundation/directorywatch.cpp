#include "foundation/directorywatch.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "foundation/logging.h"

namespace {

constexpr uint32_t kChanges =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_ATTRIB;
// Room for a few events at once; more wait for the next read.
constexpr size_t kEventBytes = 4096;

int watch(const std::string& path) {
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0 || inotify_add_watch(fd, path.c_str(), kChanges) < 0) {
        LOG_ERROR("cannot watch %s: %s", path.c_str(), strerror(errno));
        if (fd >= 0)
            close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

DirectoryWatch::DirectoryWatch(const std::string& path) : fd(watch(path)) {}

bool DirectoryWatch::waitForChange(Clock::Duration timeout) {
    if (!fd.valid()) {
        Clock::sleepFor(timeout);
        return true;
    }
    pollfd wanted{fd.get(), POLLIN, 0};
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::real(timeout));
    if (poll(&wanted, 1, static_cast<int>(ms.count())) <= 0)
        return false;
    // Every event waiting is taken: one scan answers them all.
    alignas(inotify_event) char events[kEventBytes];
    bool changed = false;
    while (read(fd.get(), events, sizeof events) > 0)
        changed = true;
    return changed;
}
