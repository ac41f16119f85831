// The SigmaDSP's access over the simulated board's bus socket: a whole dsp_Init download (as the
// program runs it, and with its own pauses sped away: the transfers alone), single parameter
// writes (a page selection and the word: two bus transactions each) against a bare
// request/reply exchange on one open connection to the same socket, which is the floor, and one
// full EQ set through the hub (the 30 bands of the six outputs, each changed with
// SystemControl::SetOutputEQ: the check, the settings database row, a 5-word safeload of eight
// transactions and the DSP's 5 ms of quiet after it; also with those pauses sped away, and the
// DSP's writes alone). Each
// of our transactions opens the node, names the device, transfers and closes, as on the board.
// Runs inside a board (the chip simulator, no daemon):
//   sim/board --no-daemon -- build/release/bin/bench_dsp
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>

#include <benchmark/benchmark.h>

#include "control/duckingprocess.h"
#include "control/systemcontrol.h"
#include "daemonhub.h"
#include "foundation/clock.h"
#include "foundation/constants.h"
#include "foundation/logging.h"
#include "hardware/audio/outputhandle_2d.h"
#include "hardware/buses/busframe.h"
#include "hardware/buses/i2cgate.h"
#include "hardware/dsp/adsp.h"

namespace {

constexpr unsigned kParameter = 3581;
constexpr int kTransactionsPerParameterWrite = 2;
constexpr int kOutputs = 6;
constexpr int kBands = 5;

// The chips powered, the DSP out of reset, the transfers open.
void powerTheBoard() {
    if (std::system("/etc/init.d/S90gpiopreset poweron") != 0)
        throw std::runtime_error("the board power script failed");
    std::ofstream("/sys/class/gpio/gpio140/value") << "1\n";
    iicReadWriteEnable = 1;
}

void BM_DspInit(benchmark::State& state) {
    Clock::setSpeed(static_cast<int>(state.range(0)));
    for (auto _ : state)
        dsp_Init();
    Clock::setSpeed(1);
}

void BM_ParameterWrite(benchmark::State& state) {
    int value = 0;
    for (auto _ : state)
        ADSP_WriteReg32(kParameter, value++);
    state.SetItemsProcessed(state.iterations());
    state.counters["transactions"] =
        benchmark::Counter(static_cast<double>(state.iterations() * kTransactionsPerParameterWrite),
                           benchmark::Counter::kIsRate);
}

// The hub on the board's settings database with the board's output handle, the DSP ready and
// every EQ band enabled, as after a power-on.
void readyTheHub() {
    InitLog(*GetLogCategory(), kLogConfPath);
    SystemControl& hub = SystemControl::getInstance();
    HubLinks links;
    linkBoardParts(links, daemonBoardHub());
    hub.connect(links);
    hub.LoadSettings();
    hub.SetAudioChain(links.audioChain->CreateOutputHandle(), nullptr, nullptr);
    daemonBoardHub().powerOn.SetDspReady(true);
    Clock::setSpeed(1000);
    for (int output = 0; output < kOutputs; ++output) {
        for (int band = 0; band < kBands; ++band)
            hub.faces().outputs.SetOutputEQ(output, band, "enabled", "enable");
    }
    Clock::setSpeed(1);
}

void BM_FullEqSet(benchmark::State& state) {
    Clock::setSpeed(static_cast<int>(state.range(0)));
    SystemControl& hub = SystemControl::getInstance();
    int round = 0;
    for (auto _ : state) {
        // Every band changes: +3 dB and -3 dB in turn.
        const std::string gain = ++round % 2 ? "3" : "-3";
        for (int output = 0; output < kOutputs; ++output) {
            for (int band = 0; band < kBands; ++band)
                hub.faces().outputs.SetOutputEQ(output, band, "gain", gain);
        }
    }
    Clock::setSpeed(1);
}

// The same bands written again from the hub's records, without a database row: the DSP's share.
void BM_FullEqSetDspOnly(benchmark::State& state) {
    Clock::setSpeed(static_cast<int>(state.range(0)));
    SystemControl& hub = SystemControl::getInstance();
    for (auto _ : state) {
        for (int output = 0; output < kOutputs; ++output) {
            for (int band = 0; band < kBands; ++band)
                hub.faces().outputs.ApplyOutputEqBand(output, band);
        }
    }
    Clock::setSpeed(1);
}

// One write request and its reply on a connection kept open: what the socket itself costs.
void BM_BareExchange(benchmark::State& state) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    strcpy(address.sun_path, "/dev/i2c-0");
    const int fd = socket(AF_UNIX, SOCK_SEQPACKET, 0);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        throw std::runtime_error("cannot reach /dev/i2c-0");
    BusFrame reply{};
    struct {
        BusFrame frame;
        uint8_t data[6];
    } write{{6, kBusWrite, 0, 0x72 >> 1, 0}, {0x0D, 0xFD, 0, 0, 0, 0}};
    for (auto _ : state) {
        send(fd, &write, sizeof write, 0);
        recv(fd, &reply, sizeof reply, 0);
    }
    state.SetItemsProcessed(state.iterations());
    close(fd);
}

BENCHMARK(BM_DspInit)->Arg(1)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ParameterWrite)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_BareExchange)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_FullEqSet)->Arg(1)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FullEqSetDspOnly)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

class FigureReporter : public benchmark::ConsoleReporter {
public:
    FigureReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            perIteration[run.benchmark_name()] =
                run.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
    }
    // Nanoseconds per iteration of the first run whose name starts with the prefix.
    double of(const std::string& prefix) const {
        for (const auto& entry : perIteration) {
            if (entry.first.compare(0, prefix.size(), prefix) == 0)
                return entry.second;
        }
        return 0;
    }

    std::map<std::string, double> perIteration;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    powerTheBoard();
    readyTheHub();
    FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double download = reporter.of("BM_DspInit/1/");
    const double transfers = reporter.of("BM_DspInit/1000/");
    const double write = reporter.of("BM_ParameterWrite");
    const double bare = reporter.of("BM_BareExchange");
    if (download > 0 && transfers > 0)
        printf("dsp_Init download: %.1f ms, of which the transfers %.1f ms (goal < 100 ms)\n",
               download / 1e6, transfers / 1e6);
    if (write > 0 && bare > 0)
        printf(
            "single parameter writes: %.0f per second, %.0f bus transactions per second "
            "(%.1f us each, a bare socket exchange %.1f us)\n",
            1e9 / write, kTransactionsPerParameterWrite * 1e9 / write,
            write / kTransactionsPerParameterWrite / 1000, bare / 1000);
    const double eqSet = reporter.of("BM_FullEqSet/1/");
    const double eqFast = reporter.of("BM_FullEqSet/1000/");
    const double eqTransfers = reporter.of("BM_FullEqSetDspOnly/1000/");
    if (eqSet > 0 && eqFast > 0 && eqTransfers > 0)
        printf(
            "one full EQ set through the hub (%d bands): %.1f ms; without the DSP's pauses "
            "%.1f ms, of which the DSP's transfers %.1f ms and the rest the settings database\n",
            kOutputs * kBands, eqSet / 1e6, eqFast / 1e6, eqTransfers / 1e6);
    return 0;
}
