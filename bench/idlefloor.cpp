// The floor under the idle cost of the daemon and the chip simulator with the unit on: a bare
// pair of processes doing what the ducking thread's level reads do over the bus socket, and
// nothing else. Every 10 ms a burst of six level reads, each three request/reply exchanges of
// busframe.h's sizes (the page selection: a write of four bytes; the word's address: a write
// of two; the word: a read of four) on one SOCK_SEQPACKET connection, the client waiting for
// each reply before its next request and the server blocking in its receive: 1,800 exchanges a
// second. Prints each process's CPU in percent of one core over the seconds (default 10), as
// the figures of bench/idle.py.
//   sim/board --no-daemon -- build/release/bin/bench_idlefloor [SECONDS]
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "figures.h"
#include "hardware/buses/busframe.h"

namespace {

constexpr int kDefaultSeconds = 10;
constexpr long kPassNs = 10'000'000;
constexpr long kNsPerSecond = 1'000'000'000;
constexpr int kLevelsPerPass = 6;
constexpr uint32_t kDspSlave = 0x72 >> 1;
constexpr size_t kPageBytes = 4;
constexpr size_t kAddressBytes = 2;
constexpr size_t kWordBytes = 4;

double seconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

double cpuSeconds(const rusage& usage) {
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double selfCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return cpuSeconds(usage);
}

// Answers every request as the simulator's bus node would in size: a write's count, a read's
// bytes.
void serve(int fd) {
    uint8_t packet[sizeof(BusFrame) + kBusFrameMaxPayload];
    const uint8_t word[kWordBytes] = {};
    for (;;) {
        const ssize_t n = recv(fd, packet, sizeof packet, 0);
        if (n < static_cast<ssize_t>(sizeof(BusFrame))) {
            if (n < 0 && errno == EINTR)
                continue;
            return;
        }
        BusFrame request{};
        memcpy(&request, packet, sizeof request);
        const bool read = request.op == kBusRead;
        BusFrame answer{read ? static_cast<uint32_t>(kWordBytes) : 0, request.op, 0,
                        request.request, read ? request.value : static_cast<int32_t>(request.size)};
        iovec parts[2] = {{&answer, sizeof answer}, {const_cast<uint8_t*>(word), kWordBytes}};
        msghdr reply{};
        reply.msg_iov = parts;
        reply.msg_iovlen = read ? 2 : 1;
        if (sendmsg(fd, &reply, MSG_NOSIGNAL) < 0)
            return;
    }
}

bool exchange(int fd, BusOp op, int32_t value, const void* data, size_t length) {
    BusFrame frame{static_cast<uint32_t>(length), op, 0, kDspSlave, value};
    iovec parts[2] = {{&frame, sizeof frame}, {const_cast<void*>(data), length}};
    msghdr request{};
    request.msg_iov = parts;
    request.msg_iovlen = length > 0 ? 2 : 1;
    if (sendmsg(fd, &request, MSG_NOSIGNAL) < 0)
        return false;
    uint8_t reply[sizeof(BusFrame) + kWordBytes];
    return recv(fd, reply, sizeof reply, 0) >= static_cast<ssize_t>(sizeof(BusFrame));
}

bool readLevel(int fd) {
    const uint8_t page[kPageBytes] = {0xF8, 0x99, 0x00, 0x00};
    const uint8_t address[kAddressBytes] = {0x00, 0x2A};
    return exchange(fd, kBusWrite, 0, page, sizeof page) &&
           exchange(fd, kBusWrite, 0, address, sizeof address) &&
           exchange(fd, kBusRead, kWordBytes, nullptr, 0);
}

void addNs(timespec& t, long ns) {
    t.tv_nsec += ns;
    while (t.tv_nsec >= kNsPerSecond) {
        t.tv_nsec -= kNsPerSecond;
        ++t.tv_sec;
    }
}

// Passes of six level reads every 10 ms for the seconds: whether every exchange was answered.
bool drive(int fd, int secondsToRun) {
    timespec next{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    const long passes = secondsToRun * (kNsPerSecond / kPassNs);
    for (long pass = 0; pass < passes; ++pass) {
        for (int level = 0; level < kLevelsPerPass; ++level) {
            if (!readLevel(fd))
                return false;
        }
        addNs(next, kPassNs);
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) == EINTR) {
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const int secondsToRun = argc > 1 ? atoi(argv[1]) : kDefaultSeconds;
    if (secondsToRun <= 0) {
        fprintf(stderr, "usage: bench_idlefloor [SECONDS]\n");
        return 2;
    }
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) {
        perror("bench_idlefloor: socketpair");
        return 1;
    }
    const pid_t server = fork();
    if (server < 0) {
        perror("bench_idlefloor: fork");
        return 1;
    }
    if (server == 0) {
        close(pair[0]);
        serve(pair[1]);
        _exit(0);
    }
    close(pair[1]);
    const double start = selfCpuSeconds();
    const bool answered = drive(pair[0], secondsToRun);
    const double client = selfCpuSeconds() - start;
    close(pair[0]);
    rusage usage{};
    int status = 0;
    wait4(server, &status, 0, &usage);
    if (!answered) {
        fprintf(stderr, "bench_idlefloor: the server stopped answering\n");
        return 1;
    }
    const double clientShare = 100 * client / secondsToRun;
    const double serverShare = 100 * cpuSeconds(usage) / secondsToRun;
    printf(
        "bare floor over %d s, %d exchanges a second in bursts of %d every 10 ms: client %.2f %% "
        "of one core, server %.2f %%\n",
        secondsToRun, static_cast<int>(3 * kLevelsPerPass * (kNsPerSecond / kPassNs)),
        3 * kLevelsPerPass, clientShare, serverShare);
    printFigure("idle_floor_client", clientShare);
    printFigure("idle_floor_server", serverShare);
    return 0;
}
