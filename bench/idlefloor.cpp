// The floors under the idle cost of the daemon and the chip simulator with the unit on: a bare
// pair of processes over one SOCK_SEQPACKET connection, the client waking every 10 ms on an
// absolute schedule and making K request/reply exchanges a wake, the server blocking in its
// receive. Each exchange has the sizes of the ducking thread's reading of the six signal
// levels: a combined transfer (busframe.h) of the word address's write and a 24-byte read.
//   K = 0: the wake floor, what a thread that only wakes every 10 ms costs;
//   K = 1: the one-exchange floor, a wake and one exchange, as the ducking thread's pass.
// Prints each process's CPU over the seconds (default 60) in percent of one core, from the
// threads' run time in /proc/PID/schedstat (nanoseconds), as bench/idle.py measures the daemon.
//   sim/board --no-daemon -- build/release/bin/bench_idlefloor K [SECONDS]
#include <linux/i2c-dev.h>
#include <linux/i2c.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "figures.h"
#include "hardware/buses/busframe.h"

namespace {

constexpr int kDefaultSeconds = 60;
constexpr long kPassNs = 10'000'000;
constexpr long kNsPerSecond = 1'000'000'000;
constexpr uint16_t kDspSlave = 0x72 >> 1;
constexpr uint16_t kLevelsAddress = 0x0054;
constexpr size_t kLevelBytes = 24;

// The run time of a process's main thread so far, in nanoseconds; 0 when it cannot be read.
uint64_t runNs(pid_t pid) {
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/schedstat", static_cast<int>(pid));
    FILE* file = fopen(path, "re");
    if (!file)
        return 0;
    uint64_t ns = 0;
    if (fscanf(file, "%" SCNu64, &ns) != 1)
        ns = 0;
    fclose(file);
    return ns;
}

// Answers every request as the simulator's bus node would in size: the read messages' bytes.
void serve(int fd) {
    uint8_t packet[sizeof(BusFrame) + kBusFrameMaxPayload];
    const uint8_t levels[kLevelBytes] = {};
    for (;;) {
        const ssize_t n = recv(fd, packet, sizeof packet, 0);
        if (n < static_cast<ssize_t>(sizeof(BusFrame))) {
            if (n < 0 && errno == EINTR)
                continue;
            return;
        }
        BusFrame request{};
        memcpy(&request, packet, sizeof request);
        BusFrame answer{static_cast<uint32_t>(kLevelBytes), request.op, 0, request.request,
                        request.value};
        iovec parts[2] = {{&answer, sizeof answer}, {const_cast<uint8_t*>(levels), kLevelBytes}};
        msghdr reply{};
        reply.msg_iov = parts;
        reply.msg_iovlen = 2;
        if (sendmsg(fd, &reply, MSG_NOSIGNAL) < 0)
            return;
    }
}

// The ducking thread's reading: the address's write and the levels' read in one exchange.
bool readLevels(int fd) {
    const uint8_t address[2] = {kLevelsAddress >> 8, kLevelsAddress & 0xFF};
    BusI2cMessage messages[2] = {{kDspSlave, 0, sizeof address, 0},
                                 {kDspSlave, I2C_M_RD, kLevelBytes, 0}};
    BusFrame frame{static_cast<uint32_t>(sizeof messages + sizeof address), kBusControl, 0,
                   I2C_RDWR, 2};
    iovec parts[4] = {{&frame, sizeof frame},
                      {&messages[0], sizeof messages[0]},
                      {const_cast<uint8_t*>(address), sizeof address},
                      {&messages[1], sizeof messages[1]}};
    msghdr request{};
    request.msg_iov = parts;
    request.msg_iovlen = 4;
    if (sendmsg(fd, &request, MSG_NOSIGNAL) < 0)
        return false;
    uint8_t reply[sizeof(BusFrame) + kLevelBytes];
    return recv(fd, reply, sizeof reply, 0) == static_cast<ssize_t>(sizeof reply);
}

void addNs(timespec& t, long ns) {
    t.tv_nsec += ns;
    while (t.tv_nsec >= kNsPerSecond) {
        t.tv_nsec -= kNsPerSecond;
        ++t.tv_sec;
    }
}

// Wakes every 10 ms for the seconds, with `exchanges` exchanges a wake: whether every exchange
// was answered.
bool drive(int fd, int exchanges, int secondsToRun) {
    timespec next{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    const long passes = secondsToRun * (kNsPerSecond / kPassNs);
    for (long pass = 0; pass < passes; ++pass) {
        for (int i = 0; i < exchanges; ++i) {
            if (!readLevels(fd))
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
    const int exchanges = argc > 1 ? atoi(argv[1]) : -1;
    const int secondsToRun = argc > 2 ? atoi(argv[2]) : kDefaultSeconds;
    if ((exchanges != 0 && exchanges != 1) || secondsToRun <= 0) {
        fprintf(stderr, "usage: bench_idlefloor 0|1 [SECONDS]\n");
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
    const pid_t client = getpid();
    const uint64_t clientStart = runNs(client);
    const uint64_t serverStart = runNs(server);
    const bool answered = drive(pair[0], exchanges, secondsToRun);
    const uint64_t clientNs = runNs(client) - clientStart;
    const uint64_t serverNs = runNs(server) - serverStart;
    close(pair[0]);
    int status = 0;
    waitpid(server, &status, 0);
    if (!answered) {
        fprintf(stderr, "bench_idlefloor: the server stopped answering\n");
        return 1;
    }
    const double clientShare = 100.0 * static_cast<double>(clientNs) / 1e9 / secondsToRun;
    const double serverShare = 100.0 * static_cast<double>(serverNs) / 1e9 / secondsToRun;
    if (exchanges == 0) {
        printf("wake floor over %d s (a process waking every 10 ms): %.3f %% of one core\n",
               secondsToRun, clientShare);
        printFigure("idle_floor_wake", clientShare);
    } else {
        printf(
            "one-exchange floor over %d s (a wake every 10 ms and one exchange of the level "
            "reading's sizes): client %.3f %% of one core, server %.3f %%\n",
            secondsToRun, clientShare, serverShare);
        printFigure("idle_floor_exchange_client", clientShare);
        printFigure("idle_floor_exchange_server", serverShare);
    }
    return 0;
}
