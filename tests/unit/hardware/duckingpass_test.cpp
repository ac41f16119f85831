// The bus work of the ducking thread's pass with the board's own handles on the chip simulator:
// one combined transfer that reads the six signal levels, which selects the DSP's parameter page
// first only when something else may have left another one selected.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audiochaintest.h"
#include "hardware/dsp/adsp.h"

namespace {

using Lines = std::vector<std::string>;

class DuckingPass : public AudioChainTest {
protected:
    // A pass of the thread's schedule, 10 ms after the one before: the bus exchanges it made
    // on "/dev/i2c-0", and their messages as "PART OP ADDRESS LENGTH DATA" (DATA: the first
    // four bytes).
    Lines pass() {
        now += 10;
        const uint64_t mark = chips.mark();
        const uint64_t before = exchanges();
        EXPECT_TRUE(ducking->Pass(now));
        made = exchanges() - before;
        Lines messages;
        for (const nlohmann::json& e : chips.events(mark, "i2c-0")) {
            char line[64];
            snprintf(line, sizeof line, "%d %s %x %zu %s", e.value("part", -1),
                     e["op"].get<std::string>().c_str(), e["addr"].get<int>(),
                     e["len"].get<size_t>(), e["data"].get<std::string>().substr(0, 8).c_str());
            messages.push_back(line);
        }
        return messages;
    }
    uint64_t exchanges() { return chips.call("exchanges")["exchanges"]["i2c-0"]; }

    uint32_t now = 0;
    uint64_t made = 0;
};

TEST_F(DuckingPass, ReadsTheLevelsInOneExchangeAndSelectsThePageOnlyWhenItMayHaveChanged) {
    hub.faces().standby.powerControlInterface(1);
    ASSERT_TRUE(hub.faces().device.IsDspReady());
    // The first 0.2 s leave the DSP alone.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(Lines{}, pass());
    // Input 3's level word (88) above its detect threshold.
    chips.setDspParam(88, 0x00100000);

    const Lines levelsRead = {"0 write 72 2 0054", "1 read 72 24 00000000"};
    EXPECT_EQ(levelsRead, pass());
    EXPECT_EQ(1u, made);
    EXPECT_EQ(1, hub.faces().inputs.GetInputSignalState(2));
    EXPECT_EQ(levelsRead, pass());
    EXPECT_EQ(1u, made);

    // A write on the upper page in between: the next reading selects page 0 again, in the same
    // exchange, and the one after it does not.
    ASSERT_EQ(0, ADSP_WriteReg32(0x5001, 7));
    EXPECT_EQ((Lines{"0 write 72 4 f8990000", "1 write 72 2 0054", "2 read 72 24 00000000"}),
              pass());
    EXPECT_EQ(1u, made);
    EXPECT_EQ(1, hub.faces().inputs.GetInputSignalState(2));
    EXPECT_EQ(levelsRead, pass());
}

}  // namespace
