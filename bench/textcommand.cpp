// Round trip of a one-line command on 127.0.0.1:1883 against a bare TCP echo process on the
// same loopback, in the same run: the ratio is the figure that travels between machines. The two
// are timed in turn, one exchange each, so that both see the same load on the machine, in three
// rounds (rounds.h); the ratio is given by median and by mean. Likewise a stored and applied
// audio change (an output pair's volume, which also reaches the DSP) against the same echo.
// Then lines pipelined on one connection, a hundred to a send, as a control system that sends
// without waiting does: status queries; and volume changes, each of which is stored with one
// synced write on the database's file system, against batches of synced writes in turn.
//
// The audio workload: changes of the kinds a control system sends most (an input gain, a
// mixer crosspoint's mute, an EQ band's gain), each stored before it is answered, on one
// connection and on ten at once; then the daemon's resident memory across 10,000 changes.
// Runs inside a board without a daemon, from the end of the start-up power-on:
//   sim/board --no-daemon -- python3 bench/daemon.py build/release/bin/bench_textcommand
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "figures.h"
#include "loopback.h"
#include "ratioreporter.h"
#include "rounds.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr int kDaemonPort = 1883;
constexpr char kCommand[] = "PWSTA\n";
constexpr int kPipelined = 100;
// Samples a round.
constexpr int kCommandSamples = 6000;
constexpr int kVolumeSamples = 600;

// A line to send and the reply line that ends its answer.
struct Exchange {
    std::string line;
    std::string last;
};

// Reads until the text has arrived; what came before it (other clients' broadcasts) and after
// it is dropped.
void readPast(int sock, const std::string& text) {
    char buffer[4096];
    std::string received;
    while (received.find(text) == std::string::npos) {
        const ssize_t count = recv(sock, buffer, sizeof buffer, 0);
        if (count <= 0)
            throw std::runtime_error("connection closed");
        received.append(buffer, static_cast<size_t>(count));
    }
}

void exchange(int sock, const Exchange& exchange) {
    send(sock, exchange.line.data(), exchange.line.size(), 0);
    readPast(sock, exchange.last);
}

// The bare loopback: a process of its own, as the daemon is, that writes back whatever it
// reads (a thread of this program would wake without the switch between processes that every
// round trip to the daemon pays). It ends with this program.
int startEcho() {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof addr;
    bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    listen(listener, 1);
    getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &size);
    if (fork() == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        for (;;) {
            const int peer = accept(listener, nullptr, nullptr);
            const int on = 1;
            setsockopt(peer, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            char buffer[4096];
            ssize_t count;
            while ((count = recv(peer, buffer, sizeof buffer, 0)) > 0)
                send(peer, buffer, static_cast<size_t>(count), 0);
            close(peer);
        }
    }
    close(listener);
    return ntohs(addr.sin_port);
}

// Reads until count line ends have arrived.
void readLines(int sock, int count) {
    char buffer[65536];
    while (count > 0) {
        const ssize_t received = recv(sock, buffer, sizeof buffer, 0);
        if (received <= 0)
            throw std::runtime_error("connection closed");
        for (ssize_t i = 0; i < received; ++i)
            count -= buffer[i] == '\n';
    }
}

// A connection to 127.0.0.1:1883, its banner read.
int connectDaemon() {
    const int sock = connectTo(kDaemonPort);
    readPast(sock, "\r\n");
    return sock;
}

double timedExchange(int sock, const Exchange& line) {
    const auto start = SteadyClock::now();
    exchange(sock, line);
    return std::chrono::duration<double, std::micro>(SteadyClock::now() - start).count();
}

// The exchanges in turn with the bare echo's of the same lines, in rounds of perRound each:
// round trips in microseconds.
std::vector<Round> roundsInTurn(const std::vector<Exchange>& exchanges, int perRound, int echo) {
    const int daemon = connectDaemon();
    std::vector<Round> rounds(kRounds);
    size_t n = 0;
    for (Round& round : rounds) {
        for (int i = 0; i < perRound; ++i, ++n) {
            const Exchange& line = exchanges[n % exchanges.size()];
            round.daemon.push_back(timedExchange(daemon, line));
            round.reference.push_back(timedExchange(echo, {line.line, line.line}));
        }
    }
    close(daemon);
    return rounds;
}

// Outputs 5 and 6 are a stereo pair as the unit comes: a volume change announces both.
std::vector<Exchange> volumeChanges() {
    std::vector<Exchange> changes;
    for (const char* gain : {"-20", "-21"})
        changes.push_back(
            {std::string("OUTPUT5 ") + gain + "\n", std::string("OutputGain 6 ") + gain + "\r\n"});
    return changes;
}

void BM_PipelinedStatus(benchmark::State& state) {
    const int sock = connectDaemon();
    std::string lines;
    for (int i = 0; i < kPipelined; ++i)
        lines += kCommand;
    for (auto _ : state) {
        send(sock, lines.data(), lines.size(), 0);
        readLines(sock, kPipelined);
    }
    state.SetItemsProcessed(state.iterations() * kPipelined);
    close(sock);
}

// Pipelined volume changes against synced writes on the database's file system, in turn: each
// sample is a batch of kPipelined of one or the other, the time of one of them in microseconds.
// Each change is one transaction, one synced write: the synced write bounds them. The changes go
// each to another level than the line before; a batch's last goes to a level of its own, whose
// answer ends the batch.
std::vector<Round> storeRounds() {
    constexpr int kBatches = 10;
    const int sock = connectDaemon();
    const std::vector<Exchange> changes = volumeChanges();
    const Exchange last = {"OUTPUT5 -22\n", "OutputGain 6 -22\r\n"};
    std::string lines;
    for (int i = 0; i < kPipelined - 1; ++i)
        lines += changes[static_cast<size_t>(i) % changes.size()].line;
    lines += last.line;
    const char* path = "/media/userdata/bench_sync";
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const char line[128] = {};
    const auto each = [](const std::function<void()>& batch) {
        const auto start = SteadyClock::now();
        batch();
        return std::chrono::duration<double, std::micro>(SteadyClock::now() - start).count() /
               kPipelined;
    };
    std::vector<Round> rounds(kRounds);
    for (Round& round : rounds) {
        for (int n = 0; n < kBatches; ++n) {
            round.daemon.push_back(each([&] {
                send(sock, lines.data(), lines.size(), 0);
                readPast(sock, last.last);
            }));
            round.reference.push_back(each([&] {
                for (int i = 0; i < kPipelined; ++i) {
                    if (pwrite(fd, line, sizeof line, 0) != sizeof line || fdatasync(fd) != 0)
                        throw std::runtime_error("cannot write " + std::string(path));
                }
            }));
        }
    }
    close(fd);
    unlink(path);
    close(sock);
    return rounds;
}

std::string format(const char* pattern, int a, int b = 0, int c = 0) {
    char text[64];
    snprintf(text, sizeof text, pattern, a, b, c);
    return text;
}

// The changes of client k (0..9), in the order they are sent, over and over. Each client has
// gain values, crosspoints and EQ bands of its own: the reply it waits for is never the
// broadcast of another client's change.
std::vector<Exchange> audioChanges(int client) {
    std::vector<Exchange> changes;
    constexpr int kCycle = 12;
    for (int n = 0; n < kCycle; ++n) {
        const int gain = -60 + client + 10 * (n % 7);
        changes.push_back(
            {format("INPUT input1 gain%d\n", gain), format("InputGain 2 %d\r\n", gain)});
        const int point = client + 10 * (n / 2 % (client < 6 ? 4 : 3));
        const int output = point / 6 + 1;
        const int input = point % 6 + 1;
        const std::string mute = format("MixerMute O%d I%d %d", output, input, n % 2);
        changes.push_back({mute + "\n", mute + "\r\n"});
        const int slot = client + 10 * (n / 2 % 3);
        const int amp = n % 2 ? -6 : -3;
        changes.push_back(
            {format("OADJ output%d eq band%d amp%d\n", slot / 5 + 1, slot % 5 + 1, amp),
             format("OutEQAmp %d %d %d\r\n", slot / 5 + 1, slot % 5 + 1, amp)});
    }
    return changes;
}

void BM_AudioChanges(benchmark::State& state) {
    const int sock = connectDaemon();
    const std::vector<Exchange> changes = audioChanges(state.thread_index());
    size_t next = 0;
    for (auto _ : state) {
        exchange(sock, changes[next]);
        next = (next + 1) % changes.size();
    }
    state.SetItemsProcessed(state.iterations());
    close(sock);
}

BENCHMARK(BM_PipelinedStatus)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_AudioChanges)->MinTime(2.0)->UseRealTime()->Threads(1)->Threads(10);

// The resident memory of ampcontrold in KiB; 0 when it cannot be read.
long daemonResidentKiB() {
    for (int pid = 1; pid < 32768; ++pid) {
        std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
        std::string name;
        if (!(comm >> name) || name != "ampcontrold")
            continue;
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        std::string key;
        long kib = 0;
        while (status >> key) {
            if (key == "VmRSS:" && status >> kib)
                return kib;
        }
    }
    return 0;
}

// Resident memory across 10,000 changes on one connection, after 1,000 that warm the daemon
// up (its allocator, SQLite's page cache and WAL).
void memoryAcrossChanges() {
    constexpr int kWarmUp = 1000;
    constexpr int kChanges = 10000;
    constexpr int kReportEvery = 2500;
    const int sock = connectDaemon();
    const std::vector<Exchange> changes = audioChanges(0);
    for (int n = 0; n < kWarmUp; ++n)
        exchange(sock, changes[n % changes.size()]);
    const long start = daemonResidentKiB();
    printf("resident memory after %d changes: %ld KiB\n", kWarmUp, start);
    for (int n = 1; n <= kChanges; ++n) {
        exchange(sock, changes[n % changes.size()]);
        if (n % kReportEvery == 0)
            printf("  after %d more: %ld KiB (%+ld)\n", n, daemonResidentKiB(),
                   daemonResidentKiB() - start);
    }
    close(sock);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const int echo = connectTo(startEcho());
    const std::vector<Round> text = roundsInTurn({{kCommand, "Pwr on\r\n"}}, kCommandSamples, echo);
    reportRatio("text round trip against the bare echo's, median", "text_round_trip_median", text,
                median, "us");
    reportRatio("text round trip against the bare echo's, mean", "text_round_trip_mean", text, mean,
                "us");
    const std::vector<Round> volume = roundsInTurn(volumeChanges(), kVolumeSamples, echo);
    reportRatio("output 5 volume change, stored and applied, against the bare echo's, median",
                "audio_change_median", volume, median, "us");
    close(echo);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double status = reporter.itemsPerSecond("BM_PipelinedStatus");
    printf("pipelined status queries, %d lines to a send: %.0f a second\n", kPipelined, status);
    printFigure("pipelined_status", status);
    reportRatio(
        "pipelined volume changes, each stored, against a synced write on the database's "
        "file system, median of batches of 100",
        "pipelined_stores", storeRounds(), median, "us");
    printf("audio change round trip on one connection: %.1f us; %.0f changes per second\n",
           reporter.realTime("BM_AudioChanges", "/threads:1") / 1000,
           reporter.itemsPerSecond("BM_AudioChanges", "/threads:1"));
    // With threads the time per iteration is the run's over every thread's iterations: each
    // connection waits that times ten for its change, behind the other nine on the one store.
    printf("audio changes on ten connections: %.0f per second in all, round trip %.1f us\n",
           reporter.itemsPerSecond("BM_AudioChanges", "/threads:10"),
           reporter.realTime("BM_AudioChanges", "/threads:10") * 10 / 1000);
    memoryAcrossChanges();
    return 0;
}
