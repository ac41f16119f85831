#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../foundation/logcapture.h"
#include "hardware/audio/inputhandle_2d.h"
#include "simulatedboard.h"

namespace {

constexpr const char* kVolumeBus = "i2c-gpio-no-adap";
constexpr const char* kMuteLine = "/sys/class/gpio/gpio259/value";

// The writes of one register each to the ADC at the 8-bit address, as transactions() shows
// them.
Lines adcWrites(const char* address, const Lines& registerAndValue) {
    Lines lines;
    for (const std::string& bytes : registerAndValue)
        lines.push_back(std::string("write ") + address + " 2 " + bytes);
    return lines;
}

// One gain pair on the volume chip: its driver request, then both registers in two writes.
Lines gainPair(int input, const char* code) {
    char first[32], second[32];
    snprintf(first, sizeof first, "write 80 2 %02x%s", 2 * input, code);
    snprintf(second, sizeof second, "write 80 2 %02x%s", 2 * input + 1, code);
    return {"request 8000 0", first, second};
}

// The ADC start table, each (register, value) as written.
const Lines kStartTable = {"0000", "0100", "0200", "0300", "05a0", "0610", "0720", "2000"};

class InputStage : public SimulatedBoard {
protected:
    std::string muteLine() { return readFile(kMuteLine).value_or("?"); }
    std::vector<unsigned> volume() { return chips.registers("volume", 0, 10); }

    KeepFile keepMuteLine{kMuteLine};
    InputHandle_2D stage;
};

TEST_F(InputStage, GainsBecomeVolumeChipCodesHalfADecibelAStepWithinWhatTheChipShows) {
    struct Case {
        int input;
        float gain;
        unsigned code;
    };
    const Case
        cases[] =
            {
                {0, -95, 0xFE},   {1, -100, 0xFE}, {2, -1e30f, 0xFE}, {3, 0, 0x40},
                {0, -6, 0x4C},    {1, -18, 0x64},  {2, -0.25f, 0x41}, {3, -5.9f, 0x4C},
                {0, 31.5f, 0x01},                  // the top: the chip's highest code
                {1, 32, 0x01},    {2, 100, 0x01},  // above it: still the top, never wrapped
            };
    for (const Case& c : cases) {
        const uint64_t before = chips.mark();
        EXPECT_EQ(0, stage.SetInputVolume(c.input, c.gain)) << c.gain;
        const std::vector<unsigned> pair = chips.registers("volume", 2 * c.input, 2);
        EXPECT_EQ((std::vector<unsigned>{c.code, c.code}), pair) << c.input << " " << c.gain;
        char code[8];
        snprintf(code, sizeof code, "%02x", c.code);
        EXPECT_EQ(gainPair(c.input, code), transactions(kVolumeBus, 2, before)) << c.gain;
    }
}

TEST_F(InputStage, AnInputWithoutAStageOrAGainThatIsNoNumberWritesNothing) {
    LogCapture log;
    struct Case {
        int input;
        float gain;
    };
    const float kInfinity = std::numeric_limits<float>::infinity();
    const Case cases[] = {{4, 0},         {5, -6},
                          {-1, 0},        {0, std::numeric_limits<float>::quiet_NaN()},
                          {2, kInfinity}, {3, -kInfinity}};
    for (const Case& c : cases)
        EXPECT_EQ(-1, stage.SetInputVolume(c.input, c.gain)) << c.input << " " << c.gain;
    EXPECT_EQ(Lines{}, transactions(kVolumeBus));
    EXPECT_TRUE(log.has("error", "input[0] gain is not a number: nan")) << log.text();
}

TEST_F(InputStage, ThePowerOnStartSetsEveryChipInOrderAndUnmutes) {
    stage.MuteInputStage();
    EXPECT_EQ("0\n", muteLine());

    EXPECT_EQ(0, stage.init());
    EXPECT_EQ("1\n", muteLine());
    // The volume chip cleared in one block, then every input balanced (-6 dB).
    EXPECT_EQ((Lines{"request 8000 0", "request 9000 3", "write 80 11 0000"} + gainPair(0, "4c") +
               gainPair(1, "4c") + gainPair(2, "4c") + gainPair(3, "4c")),
              transactions(kVolumeBus));
    // Clip detection restarted and resumed on both ADCs, the start table to each, then each
    // input's ADC gain of 0 dB.
    EXPECT_EQ(adcWrites("94", {"6011"}) + adcWrites("96", {"6011"}) + adcWrites("94", {"6001"}) +
                  adcWrites("96", {"6001"}) + adcWrites("94", kStartTable) +
                  adcWrites("96", kStartTable) + adcWrites("94", {"0100", "0200"}) +
                  adcWrites("96", {"0100", "0200"}),
              transactions("i2c-0"));
    EXPECT_EQ((std::vector<unsigned>{0x4C, 0x4C, 0x4C, 0x4C, 0x4C, 0x4C, 0x4C, 0x4C, 0, 0}),
              volume());

    // The power-off mutes; the DSP-only start unmutes and sets every input to 0 dB.
    stage.MuteInputStage();
    EXPECT_EQ("0\n", muteLine());
    const uint64_t before = chips.mark();
    EXPECT_EQ(0, stage.init_only_dsp());
    EXPECT_EQ("1\n", muteLine());
    EXPECT_EQ((std::vector<unsigned>{0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0, 0}),
              volume());
    const Lines adc = transactions("i2c-0", 2, before);
    ASSERT_EQ(24u, adc.size());
    EXPECT_EQ(adcWrites("94", {"0100", "0200"}) + adcWrites("96", {"0100", "0200"}),
              Lines(adc.end() - 4, adc.end()));
}

TEST_F(InputStage, AnInputModeSetsTheVolumeChipAndTheAdcGain) {
    LogCapture log;
    struct Case {
        int input;
        int mode;
        Lines volume;  // the volume chip's transactions
        Lines adc;     // the ADCs'
    };
    const Case cases[] = {
        {0, 0, gainPair(0, "4c"), adcWrites("94", {"0100"})},  // balanced
        {1, 1, gainPair(1, "4c"), adcWrites("94", {"0200"})},  // unbalanced
        {2, 2, gainPair(2, "40"), adcWrites("96", {"0134"})},  // microphone: +26 dB on the ADC
        {3, 2, gainPair(3, "40"), adcWrites("96", {"0234"})},
        {1, 7, {}, {}},  // no such mode: logged only
        {4, 2, {}, {}},  // no such input
    };
    for (const Case& c : cases) {
        const uint64_t before = chips.mark();
        EXPECT_EQ(0, stage.AnalogInputModeSet(c.input, c.mode));
        EXPECT_EQ(c.volume, transactions(kVolumeBus, 2, before)) << c.input << " " << c.mode;
        EXPECT_EQ(c.adc, transactions("i2c-0", 2, before)) << c.input << " " << c.mode;
    }
    EXPECT_TRUE(log.has("info", "Set AIN1 Mode:7"));
    EXPECT_FALSE(log.has("info", "Set AIN4 Mode:2"));

    // Negative ADC gains go as two's complement half-dB steps.
    const uint64_t before = chips.mark();
    EXPECT_EQ(0, stage.SetPcmGain(1, -6));
    EXPECT_EQ(adcWrites("94", {"02f4"}), transactions("i2c-0", 2, before));
    // Beyond what the byte holds: nothing.
    EXPECT_EQ(-1, stage.SetPcmGain(1, 64));
    EXPECT_EQ(adcWrites("94", {"02f4"}), transactions("i2c-0", 2, before));
}

TEST_F(InputStage, ClipFlagsTellWhichPairClipsAndAnAdcThatCannotBeReadTellsNothing) {
    struct Case {
        std::vector<int> clipping;  // analogue inputs 1 to 4 clipping in the simulator
        bool firstAdcPowered;
        int flags;
    };
    const Case cases[] = {
        {{}, true, 0x00},  {{1}, true, 0x10},    {{2}, true, 0x10},     {{3}, true, 0x01},
        {{4}, true, 0x01}, {{1, 4}, true, 0x11}, {{1, 3}, false, 0x01},  // the first ADC does not
                                                                         // answer: only the second
                                                                         // tells
    };
    for (const Case& c : cases) {
        for (int input = 1; input <= 4; ++input)
            chips.call("input.clip", {{"input", input}, {"clip", false}});
        for (const int input : c.clipping)
            chips.call("input.clip", {{"input", input}, {"clip", true}});
        chips.call("power", {{"chip", "adc1"}, {"on", c.firstAdcPowered}});
        EXPECT_EQ(c.flags, stage.GetClipFlags()) << c.clipping.size() << c.firstAdcPowered;
    }

    // With the audio chain unpowered every read is refused: no information, not clipping.
    const uint64_t before = chips.mark();
    iicReadWriteEnable = 0;
    EXPECT_EQ(0, stage.GetClipFlags());
    EXPECT_EQ(Lines{}, transactions("", 2, before));
}

}  // namespace
