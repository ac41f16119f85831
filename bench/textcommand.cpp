// Round trip of a one-line command on 127.0.0.1:1883 against a bare TCP echo on the same
// loopback, in the same run: the ratio is the figure that travels between machines. One
// connection, one line in flight at a time, so commands per second is the inverse of the
// round trip. Then the same command pipelined, a hundred lines to a send, as a control system
// that sends without waiting does.
// Runs inside a board with ampcontrold: sim/board -- build/release/bin/bench_textcommand
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>

#include <benchmark/benchmark.h>

#include "loopback.h"
#include "ratioreporter.h"

namespace {

constexpr int kDaemonPort = 1883;
constexpr char kCommand[] = "PWSTA\n";
constexpr int kPipelined = 100;

// Reads until the received text ends with the terminator.
void readUntil(int sock, const char* terminator) {
    char buffer[4096];
    std::string received;
    const size_t length = strlen(terminator);
    while (received.size() < length ||
           received.compare(received.size() - length, length, terminator) != 0) {
        const ssize_t count = recv(sock, buffer, sizeof buffer, 0);
        if (count <= 0)
            throw std::runtime_error("connection closed");
        received.append(buffer, static_cast<size_t>(count));
    }
}

// The bare loopback: a thread that writes back whatever it reads.
int startEcho() {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof addr;
    bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    listen(listener, 1);
    getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &size);
    std::thread([listener] {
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
    }).detach();
    return ntohs(addr.sin_port);
}

void roundTrips(benchmark::State& state, int sock, const char* terminator) {
    for (auto _ : state) {
        send(sock, kCommand, sizeof kCommand - 1, 0);
        readUntil(sock, terminator);
    }
    state.SetItemsProcessed(state.iterations());
    close(sock);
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

void BM_PipelinedCommands(benchmark::State& state) {
    const int sock = connectTo(kDaemonPort);
    readUntil(sock, "\r\n");  // the banner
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

void BM_EchoRoundTrip(benchmark::State& state) {
    static const int port = startEcho();
    roundTrips(state, connectTo(port), "\n");
}

void BM_CommandRoundTrip(benchmark::State& state) {
    const int sock = connectTo(kDaemonPort);
    readUntil(sock, "\r\n");  // the banner
    roundTrips(state, sock, "\r\n");
}

BENCHMARK(BM_EchoRoundTrip)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_CommandRoundTrip)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_PipelinedCommands)->MinTime(2.0)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double echo = reporter.realTime("BM_EchoRoundTrip");
    const double command = reporter.realTime("BM_CommandRoundTrip");
    if (echo > 0 && command > 0) {
        printf("round trip: %.1f us, bare echo %.1f us, ratio %.2f (goal <= 2)\n", command / 1000,
               echo / 1000, command / echo);
        printf("commands per second on one connection: %.0f (goal >= 10000)\n", 1e9 / command);
    }
    const double pipelined = reporter.realTime("BM_PipelinedCommands");
    if (pipelined > 0)
        printf("pipelined, %d lines to a send: %.0f commands per second\n", kPipelined,
               1e9 * kPipelined / pipelined);
    return 0;
}
