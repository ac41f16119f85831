// The output handle on the simulated board: what each operation leaves in the SigmaDSP's data
// memory, word by word at the design's addresses (written out here, not taken from the map),
// and what it leaves alone.
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "../foundation/logcapture.h"
#include "control/settingtext.h"
#include "foundation/clock.h"
#include "foundation/textnumber.h"
#include "hardware/audio/outputhandle_2d.h"
#include "simulatedboard.h"

namespace {

using Words = std::vector<std::pair<unsigned, uint32_t>>;

// 8.24 words worked out by hand: linear gains of dB values, the flat EQ band, the bypassed
// filter stage, and first-order stages at 100 Hz and 12 kHz.
constexpr uint32_t kUnity = 0x01000000;
constexpr uint32_t kMinus3Db = 0x00B53BEF;
constexpr uint32_t kPlus3Db = 0x01699C10;
constexpr uint32_t kMinus6Db = 0x00804DCE;
constexpr uint32_t kMinus12Db = 0x00404DE6;
constexpr uint32_t kMinus12_5Db = 0x003CB509;
constexpr uint32_t kMinus20Db = 0x00199999;
// 10^(-108.52/20) times 2^24 is 62.9, kept as 62. Volume step 0 is therefore a very low gain, not
// a zero word.
constexpr uint32_t kStep0 = 0x0000003E;  // -108.52 dB
constexpr uint32_t kPlus24Db = 0x0FD953B0;
// The third word scales the current input sample, so unity there and zeros elsewhere pass the
// signal unchanged.
const std::vector<uint32_t> kFlat = {0, 0, kUnity, 0, 0};
const std::vector<uint32_t> kBypass = {0, kUnity, 0};
// The words are -p, p, p with p = 2.7^(-2 pi 100 / 48000). The cast is needed because a negative
// constant inside braces does not convert to an unsigned element.
const std::vector<uint32_t> kHighPass100 = {static_cast<uint32_t>(-16560497), 16560497, 16560497};
// The words are 0, 1 - p, p: the last two add up to exactly 2^24, so a constant signal passes at
// unity.
const std::vector<uint32_t> kLowPass100 = {0, 216719, 16560497};
const std::vector<uint32_t> kLowPass12k = {0, 13252408, 3524807};
const std::vector<uint32_t> kHighPass80 = {static_cast<uint32_t>(-16603615), 16603615, 16603615};
// 1 kHz, Q 2, +6 dB.
const std::vector<uint32_t> kPeak1k = {15642536, static_cast<uint32_t>(-32516202), 17154246,
                                       static_cast<uint32_t>(-16019566), 32516202};

// The words of blocks laid one after the other from an address.
Words block(unsigned address, const std::vector<std::vector<uint32_t>>& parts) {
    Words words;
    for (const auto& part : parts) {
        for (const uint32_t word : part)
            words.emplace_back(address++, word);
    }
    return words;
}

Words operator+(Words first, const Words& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// A word no operation writes: what an address holds when it was left alone.
constexpr uint32_t kUntouched = 0xA5A5A5A5;

// Holds one output handle per test, built with the fixture and hence before SetUp() runs. The
// handle remembers settings such as trims, base level and volume, so operations within a test
// build on each other, while the next test starts with a fresh one.
class BoardOutputHandle : public SimulatedBoard {
protected:
    void SetUp() override {
        SimulatedBoard::SetUp();
        Clock::setSpeed(20);
    }
    void TearDown() override {
        Clock::setSpeed(1);
        SimulatedBoard::TearDown();
    }

    // Runs the operation with every expected address set to kUntouched first: the words found.
    Words run(const std::function<void(OutputHandle_2D&)>& operation, const Words& expected) {
        // The expected list doubles as the list of addresses to look at, and no others are
        // compared. Listing an address with kUntouched therefore demands that the operation leaves
        // it alone. Presetting also proves that a word was really written, even when it equals
        // what an earlier operation left there.
        for (const auto& word : expected)
            chips.setDspParam(word.first, kUntouched);
        operation(handle);
        Words found;
        for (const auto& word : expected)
            found.emplace_back(word.first, chips.dspParam(word.first));
        return found;
    }

    OutputHandle_2D handle;
};

// A filter has five stages, and slope / 6 of them, in whole numbers, carry the coefficients: 12
// gives two, 11 gives one, 30 all five. The rest are bypassed. A slope of 36 would need a sixth
// stage and is refused with -1.
TEST_F(BoardOutputHandle, OperationsLeaveTheirWordsAtTheirAddresses) {
    struct Case {
        const char* what;
        std::function<void(OutputHandle_2D&)> operation;
        Words words;
    };
    // A matrix mask has a bit per channel, bit 0 for channel 1. Each output has its own run of
    // mute words, in which inputs 5 and 6 come before input 1: for output 2 they are at 90, 91 and
    // 92. The runs do not follow the output numbers, since input 1 is at 107 for output 1 but at
    // 92 for output 2.
    const Case cases[] = {
        {"input gain with its trim, and the trim of no other input",
         [](OutputHandle_2D& h) {
             // The trim adds to the gain: -3 + 6 = +3 dB. Input index 3 has no trim and keeps its
             // -3 dB.
             EXPECT_EQ(1, h.SetInputTrim(2, 6.0f));
             h.SetInputGain(2, -3.0f);
             h.SetInputGain(3, -3.0f);
         },
         {{3469, kPlus3Db}, {3473, kMinus3Db}}},
        {"volume step 100",
         [](OutputHandle_2D& h) { h.SetOutPutVolume(0, 100, 0); },
         {{3581, kUnity}, {3580, kUnity}}},
        {"volume step 0",
         [](OutputHandle_2D& h) { h.SetOutPutVolume(0, 0, 0); },
         {{3581, kStep0}, {3580, kStep0}}},
        {"volume step 101 writes nothing",
         [](OutputHandle_2D& h) { h.SetOutPutVolume(0, 101, 0); },
         {{3581, kUntouched}, {3580, kUntouched}}},
        {"group 1 in dB",
         [](OutputHandle_2D& h) { h.SetOutPutVolume(1, -12.5f, 0); },
         {{3587, kMinus12_5Db}, {3586, kMinus12_5Db}}},
        {"group 2 in dB",
         [](OutputHandle_2D& h) { h.SetOutPutVolume(2, -6.0f, 0); },
         {{3583, kMinus6Db}, {3582, kMinus6Db}}},
        {"balance 6 around step 100",
         [](OutputHandle_2D& h) {
             // Balance moves around the stored volume, so that is set first. Step 100 is 0 dB, and
             // a balance of 6 is split into -3 dB on one side and +3 dB on the other.
             h.SetOutPutVolume(0, 100, 0);
             h.SetBalance(0, 6.0f, 0);
         },
         {{3581, kMinus3Db}, {3580, kPlus3Db}}},
        {"channel volume above +24 dB",
         [](OutputHandle_2D& h) { h.SetChannelVolume(4, 30.0f); },
         {{3585, kPlus24Db}}},
        {"attenuator with the base level",
         [](OutputHandle_2D& h) {
             // Base level and attenuation add: -2 - 10 = -12 dB. Level and mute are separate
             // words, hence the unity at 550; the muted case that follows writes 0 to its mute
             // word and still writes its level.
             EXPECT_EQ(1, h.SetBaseLevel(0, -2.0f));
             h.SetAttenuator(0, -10.0f, 0);
         },
         {{550, kUnity}, {555, kMinus12Db}}},
        {"attenuator muted",
         [](OutputHandle_2D& h) { h.SetAttenuator(3, 0.0f, 1); },
         {{440, 0}, {454, kUnity}}},
        {"output mute", [](OutputHandle_2D& h) { h.SetOutputMute(5, 1); }, {{446, 0}}},
        {"limiter on output 1",
         [](OutputHandle_2D& h) { h.SetLimiter(1, -6.0f); },
         {{563, kMinus6Db}}},
        {"limiter on output 2 writes nothing",
         [](OutputHandle_2D& h) { h.SetLimiter(2, -4.0f); },
         {{560, kUntouched}, {563, kUntouched}, {451, kUntouched}}},
        {"stereo pairing",
         [](OutputHandle_2D& h) { h.SetStereoMode(1, 1); },
         {{3564, kUnity}, {3574, 0}}},
        {"mono pairing",
         [](OutputHandle_2D& h) { h.SetStereoMode(4, 0); },
         {{3562, kMinus6Db}, {3577, 1}}},
        {"input mute and unmute",
         [](OutputHandle_2D& h) {
             h.SetInputMute(0, 1);
             h.SetInputMute(5, 0);
         },
         {{71, 0}, {74, kUnity}}},
        {"ducking gain",
         [](OutputHandle_2D& h) { h.SetDuckingGain(5, -20.0f); },
         {{3557, kMinus20Db}}},
        {"matrix mute of input 1 to every output",
         [](OutputHandle_2D& h) { h.SetMatrixMute(0x01, 0x3F, 1); },
         {{107, 0}, {92, 0}, {137, 0}, {122, 0}, {167, 0}, {152, 0}, {108, kUntouched}}},
        {"matrix unmute of inputs 5 and 6 to output 2",
         [](OutputHandle_2D& h) { h.SetMatrixMute(0x30, 0x02, 0); },
         {{90, kUnity}, {91, kUnity}, {92, kUntouched}}},
        {"matrix mask bits above 5 select nothing",
         [](OutputHandle_2D& h) { h.SetMatrixMute(0xC0, 0xFF, 1); },
         {{106, kUntouched}, {151, kUntouched}}},
        {"matrix gain of input 3 to outputs 1 and 6",
         [](OutputHandle_2D& h) { h.SetMatrixGain(0x04, 0x21, -6.0f); },
         {{116, kMinus6Db}, {161, kMinus6Db}, {101, kUntouched}}},
        {"high-pass of slope 12: two stages",
         [](OutputHandle_2D& h) { EXPECT_EQ(0, h.SetHighPassFilter(0, 100, 0, 12, 1)); },
         block(408, {kHighPass100, kHighPass100, kBypass, kBypass, kBypass})},
        {"the same filter disabled: bypassed",
         [](OutputHandle_2D& h) { EXPECT_EQ(0, h.SetHighPassFilter(0, 100, 0, 12, 0)); },
         block(408, {kBypass, kBypass, kBypass, kBypass, kBypass})},
        {"low-pass of slope 30: five stages",
         [](OutputHandle_2D& h) { EXPECT_EQ(0, h.SetLowPassFilter(1, 12000, 0, 30, 1)); },
         block(483, {kLowPass12k, kLowPass12k, kLowPass12k, kLowPass12k, kLowPass12k})},
        {"low-pass of slope 11: one stage",
         [](OutputHandle_2D& h) { EXPECT_EQ(0, h.SetLowPassFilter(2, 100, 0, 11, 1)); },
         block(276, {kLowPass100, kBypass, kBypass, kBypass, kBypass})},
        {"slope 36 writes nothing",
         [](OutputHandle_2D& h) { EXPECT_EQ(-1, h.SetHighPassFilter(3, 100, 0, 36, 1)); },
         block(231, {{kUntouched, kUntouched, kUntouched}})},
        {"EQ band at 1 kHz", [](OutputHandle_2D& h) { h.SetEQ(2, 1, 1000, 2, 6, 1); },
         block(363, {kPeak1k})},
        {"EQ band of gain 0 passes", [](OutputHandle_2D& h) { h.SetEQ(0, 0, 1000, 2, 0, 1); },
         block(498, {kFlat})},
        {"EQ band disabled passes", [](OutputHandle_2D& h) { h.SetEQ(5, 4, 1000, 2, 6, 0); },
         block(353, {kFlat})},
        {"delay", [](OutputHandle_2D& h) { h.SetDelay(1, 10.04f); }, {{185, 480}}},
        {"dynamics of output 1",
         [](OutputHandle_2D& h) { EXPECT_EQ(0, h.SetOutputDynamics(0, 10, 1234)); },
         {{3591, 0x4000}, {3590, 1234}}},
        {"dynamics of output 3 write nothing",
         [](OutputHandle_2D& h) { EXPECT_EQ(0, h.SetOutputDynamics(2, 10, 1234)); },
         {{3591, kUntouched}, {3590, kUntouched}, {3593, kUntouched}}},
        {"80 Hz high-pass on", [](OutputHandle_2D& h) { h.SetHighPass80(1); },
         Words{{3589, 1}} + block(465, {kHighPass80}) + block(462, {kHighPass80})},
        {"voltage-line and mode switches",
         [](OutputHandle_2D& h) {
             h.SetVoltageLineMode(1);
             h.SetAmpModeSwitch(1);
         },
         {{3596, 0}, {3594, 1}}},
        {"test tone on",
         [](OutputHandle_2D& h) { EXPECT_EQ(0, h.SineWaveSwitch(0, 1, 0)); },
         {{28, 0x001ACE76}, {566, 0}, {567, kUnity}}},
        {"test tone off",
         [](OutputHandle_2D& h) { EXPECT_EQ(0, h.SineWaveSwitch(1, 0, 1)); },
         {{3510, kUnity}, {3511, 0}, {38, 0}}},
    };
    // One handle goes through the cases in order and keeps its state, so the balance and base
    // level cases set their own starting values. The disabled filter follows the enabled one at
    // the same addresses and must still write its bypass words.
    for (const Case& c : cases)
        EXPECT_EQ(c.words, run(c.operation, c.words)) << c.what;
}

TEST_F(BoardOutputHandle, ADelayMakesTheSameWordAsTheNumberItsStoredTextReads) {
    // The hub stores a delay as "%f" text and hands the DSP the number that text reads as.
    struct Case {
        float ms;
        uint32_t samples;
    };
    // Values halfway between two tenths are where the smallest change of the number would show:
    // 12.05 goes up to 12.1 and makes 580 samples, whereas slightly less would go down to 12.0 and
    // make 576.
    const Case cases[] = {{0.0f, 0}, {0.05f, 4}, {12.05f, 580}, {29.95f, 1440}, {30.0f, 1440}};
    for (const Case& c : cases) {
        const std::string stored = decimalText(c.ms);
        float read = 0;
        ASSERT_TRUE(parseDecimal(stored, read)) << stored;
        const Words expected{{185, c.samples}};
        EXPECT_EQ(expected, run([&](OutputHandle_2D& h) { h.SetDelay(1, read); }, expected))
            << stored;
        EXPECT_EQ(expected, run([&](OutputHandle_2D& h) { h.SetDelay(1, c.ms); }, expected))
            << c.ms;
    }
}

TEST_F(BoardOutputHandle, ALevelMakesTheSameWordAsTheNumberItsStoredTextReads) {
    // The hub stores an attenuator level as "%f" text and re-applies the number that text reads
    // as; a level as typed, with more decimals, makes the same word. 0.0078125 lies halfway
    // between two six-decimal numbers: to the even one, as printf rounds.
    struct Case {
        float dB;
        uint32_t word;
    };
    const Case cases[] = {{-12.5f, kMinus12_5Db},
                          {-3.1415927f, 0x00B24DBE},
                          {-0.6666667f, 0x00ED161D},
                          {-2.5000005f, 0x00BFF911},
                          {0.0078125f, 0x01003AF8}};
    for (const Case& c : cases) {
        const std::string stored = decimalText(c.dB);
        float read = 0;
        ASSERT_TRUE(parseDecimal(stored, read)) << stored;
        // 454 is the attenuator level of output index 3 and 563 the limiter of index 1, so the
        // same rounding to six decimals is required of both setters. No base level has been set on
        // this test's handle, so the attenuator word is the level alone.
        const Words expected{{454, c.word}, {563, c.word}};
        for (const float dB : {c.dB, read}) {
            EXPECT_EQ(expected, run(
                                    [dB](OutputHandle_2D& h) {
                                        h.SetAttenuator(3, dB, 0);
                                        h.SetLimiter(1, dB);
                                    },
                                    expected))
                << dB;
        }
    }
}

TEST_F(BoardOutputHandle, WhatIsOutOfRangeOrNoNumberReachesNoBus) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    const LogCapture log;
    // Channels run from 0 to 5, so -1 and 6 are the nearest values outside. Group 0 takes its
    // volume as a step from 0 to 100, which makes -1 invalid there, while groups 1 and 2 take dB;
    // group 3 does not exist, and group 1 has no balance. The filter setters return 0 here just as
    // they do on success, so silence on the bus is the proof; the tone switch returns -1.
    const std::function<void(OutputHandle_2D&)> operations[] = {
        [](OutputHandle_2D& h) { EXPECT_EQ(0, h.SetInputGain(6, 0)); },
        [](OutputHandle_2D& h) { EXPECT_EQ(0, h.SetInputTrim(-1, 0)); },
        [](OutputHandle_2D& h) { h.SetInputMute(6, 1); },
        [](OutputHandle_2D& h) { h.SetDuckingGain(-1, 0); },
        [](OutputHandle_2D& h) { h.SetStereoMode(6, 1); },
        [](OutputHandle_2D& h) { h.SetEQ(6, 0, 1000, 1, 3, 1); },
        [](OutputHandle_2D& h) { h.SetEQ(0, 5, 1000, 1, 3, 1); },
        // A Q of 0 makes no filter.
        [](OutputHandle_2D& h) { h.SetEQ(0, 0, 1000, 0, 3, 1); },
        [](OutputHandle_2D& h) { EXPECT_EQ(0, h.SetHighPassFilter(6, 100, 0, 6, 1)); },
        [](OutputHandle_2D& h) { EXPECT_EQ(0, h.SetLowPassFilter(-1, 100, 0, 6, 0)); },
        [](OutputHandle_2D& h) { h.SetDelay(6, 1.0f); },
        [](OutputHandle_2D& h) { h.SetDelay(0, kNaN); },
        [](OutputHandle_2D& h) { h.SetAttenuator(6, 0, 0); },
        [](OutputHandle_2D& h) { h.SetAttenuator(0, kNaN, 0); },
        [](OutputHandle_2D& h) { EXPECT_EQ(0, h.SetBaseLevel(6, 0)); },
        [](OutputHandle_2D& h) { h.SetLimiter(6, 0); },
        [](OutputHandle_2D& h) { h.SetOutputMute(6, 1); },
        [](OutputHandle_2D& h) { h.SetChannelVolume(6, 0); },
        [](OutputHandle_2D& h) { EXPECT_EQ(0, h.SetOutPutVolume(3, -6.0f, 0)); },
        [](OutputHandle_2D& h) { EXPECT_EQ(0, h.SetOutPutVolume(0, -1, 0)); },
        [](OutputHandle_2D& h) { EXPECT_EQ(0, h.SetOutPutVolume(0, kNaN, 0)); },
        [](OutputHandle_2D& h) { EXPECT_EQ(0, h.SetOutPutVolume(1, kNaN, 0)); },
        [](OutputHandle_2D& h) { EXPECT_EQ(0, h.SetOutPutVolume(2, -kInfinity, 0)); },
        [](OutputHandle_2D& h) { EXPECT_EQ(0, h.SetBalance(1, 6.0f, 0)); },
        [](OutputHandle_2D& h) { EXPECT_EQ(0, h.SetBalance(0, kNaN, 0)); },
        [](OutputHandle_2D& h) { h.SetLimiter(0, kInfinity); },
        [](OutputHandle_2D& h) { EXPECT_EQ(-1, h.SineWaveSwitch(0, 1, 2)); },
        [](OutputHandle_2D& h) { EXPECT_EQ(-1, h.SineWaveSwitch(2, 1, 0)); },
    };
    // Nothing clears the record between operations, so the first index that fails names the
    // culprit and the later ones fail with it.
    for (size_t i = 0; i < std::size(operations); ++i) {
        operations[i](handle);
        EXPECT_EQ(std::vector<std::string>{}, transactions("i2c-0")) << "operation " << i;
    }
    // The setter turns a level that is no finite number away with a log line, before the
    // conversion to a word, which would make minus infinity a 0.
    for (const char* line : {"delay: \"nan\"", "attenuator: \"nan\"", "group volume: \"nan\"",
                             "group volume: \"-inf\"", "balance: \"nan\"", "limiter: \"inf\""})
        EXPECT_TRUE(log.has("error", std::string(line) + " is not a number, nothing written"))
            << line;
}

TEST_F(BoardOutputHandle, WordsGoOutAsTheDesignTakesThem) {
    // A matrix mute: one paged word per crosspoint, row by row, columns rising.
    handle.SetMatrixMute(0x03, 0x05, 1);
    // Mask 0x03 picks inputs 1 and 2, 0x05 outputs 1 and 3: input 1 goes out first at 107 and 137,
    // then input 2 at 108 and 138. Each word repeats its page select, even though the page does
    // not change.
    EXPECT_EQ((std::vector<std::string>{"write 72 4 f8990000", "write 72 6 006b00000000",
                                        "write 72 4 f8990000", "write 72 6 008900000000",
                                        "write 72 4 f8990000", "write 72 6 006c00000000",
                                        "write 72 4 f8990000", "write 72 6 008a00000000"}),
              transactions("i2c-0", 6));
    // An EQ band and a delay: each one safeload, committed as one change.
    const uint64_t before = chips.mark();
    // The band takes five words from 403; the delay is 2.5 ms times 48 samples, 120, in a single
    // word. Arriving in one commit keeps the filter from running on a mix of old and new
    // coefficients.
    handle.SetEQ(3, 4, 1000, 2, 6, 1);
    handle.SetDelay(5, 2.5f);
    const nlohmann::json commits = chips.call("dsp.safeloads", {{"since", before}})["commits"];
    ASSERT_EQ(2u, commits.size());
    EXPECT_EQ(403, commits[0]["target"]);
    EXPECT_EQ(kPeak1k, commits[0]["words"].get<std::vector<uint32_t>>());
    EXPECT_EQ(181, commits[1]["target"]);
    EXPECT_EQ(std::vector<uint32_t>{120}, commits[1]["words"].get<std::vector<uint32_t>>());
}

TEST_F(BoardOutputHandle, SignalLevelsAreSignedWordsComparedWithTheThreshold) {
    chips.setDspParam(88, 0x00100000);
    chips.setDspParam(84, static_cast<uint32_t>(-256));
    struct Case {
        int input;
        int threshold;
        int above;
    };
    // The comparison is signed and strict. A level equal to the threshold is not above it, and
    // -256 is above -257 but not above 0, which it would be if taken as unsigned. Indexes 6 and -1
    // answer 0 even against a threshold of -1, so they are refused rather than read as level 0.
    const Case cases[] = {
        {2, 0x000FFFFF, 1}, {2, 0x00100000, 0}, {4, -257, 1}, {4, 0, 0}, {6, -1, 0}, {-1, -1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.above, handle.IsSignalAbove(c.input, c.threshold))
            << c.input << " " << c.threshold;

    int level = 7;
    EXPECT_EQ(1, handle.GetSignalLevel(2, 0, &level));
    EXPECT_EQ(0x00100000, level);
    EXPECT_EQ(0, handle.GetSignalLevel(4, 0, &level));
    EXPECT_EQ(-256, level);
    level = 7;
    // A refused index leaves the caller's variable as it was, here the marker 7, whereas the
    // failed read below overwrites it with 0.
    EXPECT_EQ(0, handle.GetSignalLevel(6, -1, &level));
    EXPECT_EQ(7, level);

    // A level that cannot be read reads as 0.
    iicReadWriteEnable = 0;
    testing::internal::CaptureStdout();
    // The failed read counts as level 0, which is above -1, so the answer is 1.
    EXPECT_EQ(1, handle.GetSignalLevel(2, -1, &level));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(0, level);
}

// The ducking thread's reading: the six level words (84 to 89) in one combined transfer, in
// the inputs' order; one that fails after its three tries reads every level as 0.
TEST_F(BoardOutputHandle, TheSixLevelsAreReadTogetherInTheInputsOrder) {
    // The values echo the decimal addresses 84 to 89 in hex digits, so each level tells which word
    // it came from; the negative last one checks the sign.
    const uint32_t words[6] = {0x00000084, 0x00000085, 0x00000086,
                               0x00000087, 0x00000088, static_cast<uint32_t>(-0x89)};
    for (unsigned i = 0; i < 6; ++i)
        chips.setDspParam(84 + i, words[i]);
    OutputHandle::SignalLevels levels{};
    handle.GetSignalLevels(levels);
    // Indexes 0 to 3 come from 86 to 89, and 4 and 5 from 84 and 85.
    EXPECT_EQ((OutputHandle::SignalLevels{0x86, 0x87, 0x88, -0x89, 0x84, 0x85}), levels);

    chips.call("power", {{"chip", "dsp"}, {"on", false}});
    testing::internal::CaptureStdout();
    const uint64_t before = chips.mark();
    handle.GetSignalLevels(levels);
    // One line for the reading as a whole, not one per try; 54 is 84 in hex.
    EXPECT_EQ("ADSP read error with address 54\r\n", testing::internal::GetCapturedStdout());
    // The levels from the good reading are overwritten, so stale values do not pass for current
    // ones.
    EXPECT_EQ(OutputHandle::SignalLevels{}, levels);
    // A transfer ends at its first message that no chip acknowledges. The first try finds the
    // page selected by the reading before; a failed try leaves it unknown, so the next ones
    // select it again.
    EXPECT_EQ((Lines{"write 72 2 0054 nak", "write 72 4 f8990000 nak", "write 72 4 f8990000 nak"}),
              transactions("i2c-0", 4, before));
}

}  // namespace
