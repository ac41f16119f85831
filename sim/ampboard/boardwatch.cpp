/*
 * Follows what the program does to the board's files and turns it into log events and board state.
 * Start sets up the watches on one inotify descriptor; drain then reads the queued notices and
 * hands each to the handler for a GPIO line, the wake-up device or the suspend FIFO. A notice only
 * says that something happened, so the first two handlers read the file itself for the content.
 * Suspend is a cycle through Awake, Suspended and Waking, moved on by the FIFO's opens and closes
 * and by wake, and it relies on the FIFO being full whenever the board is awake.
 */
#include "boardwatch.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "buslog.h"

namespace ampboard {

namespace {

constexpr const char* kGpioDirectory = "/sys/class/gpio";
constexpr const char* kWakeupDevice = "/dev/exirq_sw0";
constexpr const char* kSuspendFile = "/sys/power/state";
constexpr int kReadyLines[] = {199, 200};
// Equal to PIPE_BUF on Linux, so a nonblocking write of this size to a FIFO goes in whole or
// fails.
constexpr size_t kFillChunk = 4096;

std::string valueFile(int pin) {
    return std::string(kGpioDirectory) + "/gpio" + std::to_string(pin) + "/value";
}

// The level of a value file: 0 or 1, -1 when it holds neither (unreadable, empty, or in the
// middle of being rewritten).
int fileLevel(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    char first = 0;
    const bool read = ::read(fd, &first, 1) == 1;
    close(fd);
    return read && (first == '0' || first == '1') ? first - '0' : -1;
}

void closeFd(int& fd) {
    if (fd >= 0)
        close(fd);
    fd = -1;
}

}  // namespace

BoardWatch::~BoardWatch() {
    closeFd(wakeupFd);
    closeFd(suspendFd);
    closeFd(inotifyFd);
}

void BoardWatch::start() {
    // Made once and kept over later starts, so a descriptor handed out by fd() stays valid after a
    // board reset.
    if (inotifyFd < 0) {
        inotifyFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (inotifyFd < 0) {
            perror("ampboard: inotify");
            return;
        }
    }
    for (const auto& entry : lineWatches)
        inotify_rm_watch(inotifyFd, entry.first);
    for (const int watch : {wakeupWatch, suspendWatch}) {
        if (watch >= 0)
            inotify_rm_watch(inotifyFd, watch);
    }
    // Forgotten before the drain below, so that old notices, among them the one that each removal
    // itself queues, find no line and are not logged as changes of the new files.
    lineWatches.clear();
    levels.clear();
    wakeupWatch = suspendWatch = -1;
    // What the removed watches still had queued goes with them.
    drain();
    // Levels a test held on other lines are dropped here too; those lines read from their files
    // again.
    held.clear();
    for (const int pin : kReadyLines)
        held[pin] = 0;
    arms.fill(false);
    pendingCommand.clear();
    sleep = Sleep::Awake;
    ownOpens = ownCloses = 0;
    suspendCount = resumeCount = 0;
    watchLines();
    openWakeupDevice();
    openSuspendFile();
}

void BoardWatch::watchLines() {
    DIR* directory = opendir(kGpioDirectory);
    if (!directory)
        return;
    while (const dirent* entry = readdir(directory)) {
        int pin = -1;
        // Entries such as "gpiochip0" have no number right after "gpio" and are passed over.
        if (sscanf(entry->d_name, "gpio%d", &pin) != 1 || pin < 0)
            continue;
        // Watched first and read second: a change in between is either read already or still
        // queued, and lineChanged ignores a notice whose level is known.
        const int watch = inotify_add_watch(inotifyFd, valueFile(pin).c_str(), IN_MODIFY);
        if (watch < 0)
            continue;
        lineWatches[watch] = pin;
        levels[pin] = fileLevel(valueFile(pin));
    }
    closedir(directory);
}

void BoardWatch::openWakeupDevice() {
    closeFd(wakeupFd);
    // Nonblocking, so neither this open nor the loop below waits for a writer: on an empty FIFO
    // read gives 0 or an error, and both end the loop.
    wakeupFd = open(kWakeupDevice, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (wakeupFd < 0)
        return;
    // Commands of a program that ran before are forgotten.
    char discard[256];
    while (read(wakeupFd, discard, sizeof discard) > 0) {
    }
    wakeupWatch = inotify_add_watch(inotifyFd, kWakeupDevice, IN_MODIFY);
}

void BoardWatch::openSuspendFile() {
    // Closing the old reader ends a writer that a killed program left blocked in it.
    closeFd(suspendFd);
    suspendFd = open(kSuspendFile, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat info {};
    // After a failure here suspendWatch stays -1, so the board never counts as suspended and wake
    // returns false.
    if (suspendFd < 0 || fstat(suspendFd, &info) != 0 || !S_ISFIFO(info.st_mode)) {
        fprintf(stderr, "ampboard: %s is no FIFO: suspend to RAM returns at once\n", kSuspendFile);
        closeFd(suspendFd);
        return;
    }
    // The first fill comes before the watch is added, so its own open and close raise no notices;
    // fillSuspendFile sees suspendWatch at -1 and does not count them.
    emptySuspendFile();
    fillSuspendFile();
    suspendWatch = inotify_add_watch(inotifyFd, kSuspendFile, IN_OPEN | IN_CLOSE_WRITE);
}

void BoardWatch::fillSuspendFile() {
    const int writer = open(kSuspendFile, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer < 0)
        return;
    // Once the FIFO is watched, this open and close come back as notices. They are counted so that
    // suspendFileEvent does not take them for the program suspending the board.
    if (suspendWatch >= 0) {
        ++ownOpens;
        ++ownCloses;
    }
    // Whole pages only: a writer's few bytes then find no room in the last one either.
    const std::vector<char> page(kFillChunk, 0);
    while (write(writer, page.data(), page.size()) > 0) {
    }
    close(writer);
}

void BoardWatch::emptySuspendFile() {
    char discard[kFillChunk];
    while (read(suspendFd, discard, sizeof discard) > 0) {
    }
}

void BoardWatch::drain() {
    if (inotifyFd < 0)
        return;
    // Aligned because the bytes are read in place as inotify_event; read returns whole events
    // only, each followed by len bytes of name.
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t n = read(inotifyFd, buffer, sizeof buffer);
        if (n <= 0)
            return;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            const auto line = lineWatches.find(event->wd);
            if (line != lineWatches.end())
                lineChanged(line->second);
            else if (event->wd == wakeupWatch)
                wakeupCommands();
            else if (event->wd == suspendWatch)
                suspendFileEvent(event->mask);
        }
    }
}

void BoardWatch::lineChanged(int pin) {
    const int level = fileLevel(valueFile(pin));
    // Rewriting a file raises several notices, and only a level that differs from the last one
    // seen is logged. A line that went 0, 1, 0 between two drains leaves no event, since just the
    // final 0 is read.
    if (level < 0 || level == levels[pin])
        return;
    levels[pin] = level;
    BusEvent event;
    event.bus = "gpio";
    event.op = "level";
    event.pin = pin;
    event.value = level;
    log.record(std::move(event));
}

void BoardWatch::wakeupCommands() {
    char bytes[256];
    ssize_t n;
    while ((n = read(wakeupFd, bytes, sizeof bytes)) > 0)
        pendingCommand.append(bytes, static_cast<size_t>(n));
    // Commands may arrive split, so an odd byte waits for its partner: 03 01 02 arms source 3 and
    // keeps 02 for the next call. A source outside 1 to 3 is logged but arms nothing.
    while (pendingCommand.size() >= 2) {
        const auto source = static_cast<uint8_t>(pendingCommand[0]);
        const auto enable = static_cast<uint8_t>(pendingCommand[1]);
        pendingCommand.erase(0, 2);
        if (source >= 1 && source <= kWakeSources)
            arms[source - 1] = enable != 0;
        BusEvent event;
        event.bus = "exirq_sw0";
        event.op = "write";
        event.length = 2;
        event.data = {source, enable};
        log.record(std::move(event));
    }
}

void BoardWatch::suspendFileEvent(uint32_t mask) {
    if (mask & IN_OPEN) {
        // The watch's own opens are used up first; only an open beyond them, with the board awake,
        // starts a suspend.
        if (ownOpens > 0) {
            --ownOpens;
        } else if (sleep == Sleep::Awake) {
            sleep = Sleep::Suspended;
            ++suspendCount;
            record("power", "suspend");
        }
    }
    if (mask & IN_CLOSE_WRITE) {
        if (ownCloses > 0) {
            --ownCloses;
        } else if (sleep == Sleep::Waking) {
            // The writer's "mem" went through: take it, and be ready for the next suspend.
            emptySuspendFile();
            // The refill queues an open and a close of its own, which drain takes in afterwards
            // against ownOpens and ownCloses.
            fillSuspendFile();
            sleep = Sleep::Awake;
            ++resumeCount;
            record("power", "resume");
        } else if (sleep == Sleep::Suspended) {
            // The writer ended without the board waking (killed): nothing was written.
            sleep = Sleep::Awake;
        }
    }
}

// Waking tells a write that went through from a writer that was killed, as both end in the same
// close. Emptying the FIFO only makes room: the board still counts as suspended until that close
// is drained, and a second edge meanwhile returns false.
bool BoardWatch::wake(int source) {
    if (sleep != Sleep::Suspended || !armed(source))
        return false;
    sleep = Sleep::Waking;
    emptySuspendFile();
    return true;
}

int BoardWatch::level(int pin) const {
    const auto found = held.find(pin);
    if (found != held.end())
        return found->second;
    const int level = fileLevel(valueFile(pin));
    if (level >= 0)
        return level;
    // A write empties the file before it fills it: in between, the line keeps its level.
    const auto known = levels.find(pin);
    return known != levels.end() ? known->second : -1;
}

// Uses neither the file nor a held level, unlike level(). An unreadable line, kept as -1, is not
// high.
bool BoardWatch::high(int pin) const {
    const auto found = levels.find(pin);
    return found != levels.end() && found->second == 1;
}

void BoardWatch::record(const char* bus, const char* op) {
    BusEvent event;
    event.bus = bus;
    event.op = op;
    log.record(std::move(event));
}

}  // namespace ampboard
