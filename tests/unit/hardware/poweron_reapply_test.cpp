// Settings changed through the hub while the unit is off reach no bus, and the next power-on
// leaves them in the simulated SigmaDSP as the design's words: the hub with the board's own
// handles and power manager, on the chip simulator.
#include <unistd.h>

#include <cstdint>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "audiochaintest.h"
#include "control/duckingprocess.h"
#include "foundation/clock.h"
#include "foundation/settingtables.h"
#include "hardware/buses/i2cgate.h"
#include "hardware/constants.h"

namespace {

using Words = std::vector<std::pair<unsigned, uint32_t>>;

class PowerOnReapply : public AudioChainTest {
protected:
    Words found(const Words& expected) {
        Words words;
        for (const auto& word : expected)
            words.emplace_back(word.first, chips.dspParam(word.first));
        return words;
    }
};

TEST_F(PowerOnReapply, ChangesMadeWhileOffLandOnTheDspAtPowerOn) {
    ASSERT_FALSE(hub.faces().device.IsDspReady());
    const uint64_t start = chips.mark();
    // Inputs 1 and 2 are a stereo pair: both take the gain; input 2 is unbalanced (+11 dB).
    EXPECT_EQ(1, hub.faces().inputs.SetInputGain(1, -3, 0));
    hub.faces().inputs.SetInputAnalogType(1, AnalogType::Unbalance, 0);
    EXPECT_EQ(1, hub.faces().inputs.SetAnalogInputMode(4, "mono", 0));
    hub.faces().inputs.SetInputMute({4}, 1);
    EXPECT_EQ(0, hub.faces().mixer.SetMixerCrosspoints({1 << 5, 1 << 0, -6.0f, {}}));
    EXPECT_EQ(0, hub.faces().mixer.SetMixerCrosspoints({1 << 0, 1 << 1, {}, 1}));
    for (const auto& [key, value] : {std::pair<const char*, const char*>{"enabled", "enable"},
                                     {"freq", "1000"},
                                     {"quratio", "2"},
                                     {"gain", "6"}})
        EXPECT_EQ(1, hub.faces().outputs.SetOutputEQ(3, 2, key, value)) << key;
    EXPECT_EQ(1, hub.faces().outputs.SetOutputHpbf(1, "slope", "12"));
    EXPECT_EQ(1, hub.faces().outputs.SetOutputNumber(0, settingOf(&OutputSetting::delay), 5.5f));
    EXPECT_EQ(1, hub.faces().outputs.SetOutputAttenuator(5, -12));
    EXPECT_EQ(1, hub.faces().outputs.SetOtherOutputMute(2, 1));
    hub.faces().outputs.SetOutputVolume(0, -6);
    hub.faces().outputs.SetOutputVolume(4, -20);
    EXPECT_EQ(0u, chips.events(start).size());

    hub.faces().standby.powerControlInterface(1);
    ASSERT_TRUE(hub.faces().device.IsDspReady());
    const std::vector<uint32_t> highPass100 = {static_cast<uint32_t>(-16560497), 16560497,
                                               16560497};
    const Words expected = {
        {3457, 0x00B53BEF},  // input 1: -3 dB
        {3453, 0x02830AFC},  // input 2: -3 dB + 11 dB
        {3562, 0x00804DCE},  // inputs 5 and 6 mono
        {3577, 1},
        {3566, 0x00804DCE},
        {3576, 1},
        {77, 0},            // input 5 muted
        {113, 0x00804DCE},  // input 6 to mixer output 1 at -6 dB
        {92, 0},            // input 1 to mixer output 2 muted
        {393, 15642536},    // output 4, band 3: 1 kHz, Q 2, +6 dB
        {394, static_cast<uint32_t>(-32516202)},
        {395, 17154246},
        {396, static_cast<uint32_t>(-16019566)},
        {397, 32516202},
        {423, highPass100[0]},  // output 2's high-pass: slope 12 at its 100 Hz, two stages
        {424, highPass100[1]},
        {427, highPass100[1]},
        {429, 0},
        {430, 0x01000000},
        {184, 264},         // output 1's delay: 5.5 ms
        {460, 0x00404DE6},  // output 6's attenuator at -12 dB, not muted
        {446, 0x01000000},
        {443, 0},            // output 3 muted
        {3581, 0x00804DCE},  // output 1's volume
        {3580, 0x0016D0E7},  // output 2's: the stored -21 dB
        {3585, 0x00199999},  // output 5's: -20 dB
    };
    EXPECT_EQ(expected, found(expected));
}

}  // namespace
