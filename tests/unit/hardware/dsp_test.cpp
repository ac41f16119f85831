/*
 * Runs the DSP driver calls against a simulated chip and checks both what crossed the bus and what
 * the chip then holds. A test makes a call, then compares the recorded messages, the parameter
 * words or the committed safeloads with values written out by hand. Single parameter accesses
 * begin with a page select, while a safeload fills a window of registers and ends with a commit.
 * The bus record and the clock speed are shared state, so marks separate one call from those
 * before it, and a speeded-up clock is put back to 1.
 */
#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "../foundation/logcapture.h"
#include "foundation/clock.h"
#include "hardware/dsp/adsp.h"
#include "hardware/dsp/dspimages.h"
#include "simulatedboard.h"

namespace {

class Dsp : public SimulatedBoard {};

// Address 0x5000 is still sent unchanged on page 0, while 0x5001 is sent as 0001 on page 1. The
// first two cases both expect the select of page 0, which shows that a page already selected by
// the call before is selected again.
TEST_F(Dsp, AParameterWriteSelectsItsPageFirstEveryTime) {
    struct Case {
        unsigned reg;
        Lines sent;  // page register, then the word's address and value
    };
    const Case cases[] = {
        {0x0DFD, {"write 72 4 f8990000", "write 72 6 0dfd12345678"}},
        {0x5000, {"write 72 4 f8990000", "write 72 6 500012345678"}},
        {0x5001, {"write 72 4 f8990001", "write 72 6 000112345678"}},
    };
    for (const Case& c : cases) {
        const uint64_t before = chips.mark();
        EXPECT_EQ(0, ADSP_WriteReg32(c.reg, 0x12345678));
        // The 6 is how many data bytes of a message are shown, enough for a two-byte address and
        // the four-byte word.
        EXPECT_EQ(c.sent, transactions("i2c-0", 6, before)) << c.reg;
        EXPECT_EQ(0x12345678u, chips.dspParam(c.reg)) << c.reg;
    }
}

TEST_F(Dsp, AParameterReadSelectsPageZeroThenReadsTheWordHighByteFirst) {
    // -2 is FFFFFFFE: the odd byte FE comes last when the high byte is first, so the reverse order
    // would fail below.
    ASSERT_EQ(0, ADSP_WriteReg32(0x56, -2));
    const uint64_t before = chips.mark();
    uint8_t word[4] = {};
    EXPECT_EQ(0, ADSP_ReadReg32(0x56, word));
    EXPECT_EQ((Lines{"write 72 4 f8990000", "write 72 2 0056", "read 72 4 fffffffe"}),
              transactions("i2c-0", 6, before));
    EXPECT_EQ((std::array<uint8_t, 4>{0xFF, 0xFF, 0xFF, 0xFE}),
              (std::array<uint8_t, 4>{word[0], word[1], word[2], word[3]}));
}

// The words go to 0x6000 onwards, then 0x6005 takes the target, 0x6006 the count, and the write to
// 0x6007 commits. That write has to come last, because it transfers what the window holds at that
// moment. No page select precedes these addresses. The target is the plain address: 498 is 1f2.
TEST_F(Dsp, ASafeloadFillsTheWindowThenCommitsItAsOneChange) {
    const int words[3] = {0x01000000, 0x00804DCE, 7};
    EXPECT_EQ(0, ADSP_SafeLoad(498, words, 3));
    EXPECT_EQ(
        (Lines{"write 72 6 600001000000", "write 72 6 600100804dce", "write 72 6 600200000007",
               "write 72 6 6005000001f2", "write 72 6 600600000003", "write 72 6 600700000000"}),
        transactions("i2c-0", 6));
    const nlohmann::json commits = chips.call("dsp.safeloads", {{"since", start}})["commits"];
    ASSERT_EQ(1u, commits.size());
    EXPECT_EQ(498, commits[0]["target"]);
    EXPECT_EQ((std::vector<uint32_t>{0x01000000, 0x00804DCE, 7}),
              commits[0]["words"].get<std::vector<uint32_t>>());
    EXPECT_EQ(0x00804DCEu, chips.dspParam(499));

    // No words: the target, a count of 0 and the commit still go out.
    const uint64_t before = chips.mark();
    EXPECT_EQ(0, ADSP_SafeLoad(100, words, 0));
    EXPECT_EQ(
        (Lines{"write 72 6 600500000064", "write 72 6 600600000000", "write 72 6 600700000000"}),
        transactions("i2c-0", 6, before));
}

// Two threads write parameter groups at once, as the web and the text commands may: every
// window the DSP commits must be one thread's whole group.
TEST_F(Dsp, SafeloadGroupsOfTwoThreadsNeverMix) {
    Clock::setSpeed(100);
    constexpr int kRounds = 150;
    constexpr int kTargets[2] = {300, 400};
    auto writer = [&](int thread) {
        for (int round = 0; round < kRounds; ++round) {
            // Every word names its owner: thread in the top byte, round in the middle, position in
            // the low byte. Thread 1, round 149, word 4 gives 0x01009504, so a single foreign word
            // in a window is recognisable.
            int words[5];
            for (int i = 0; i < 5; ++i)
                words[i] = thread << 24 | round << 8 | i;
            ADSP_SafeLoad(kTargets[thread], words, 3 + thread * 2);
            // A paged write between the groups, as the volume setters do.
            ADSP_WriteReg32(0x5001 + static_cast<unsigned>(thread), round);
        }
    };
    std::thread first(writer, 0), second(writer, 1);
    first.join();
    second.join();
    Clock::setSpeed(1);

    const nlohmann::json commits = chips.call("dsp.safeloads", {{"since", start}})["commits"];
    ASSERT_EQ(2u * kRounds, commits.size());
    std::set<int> seen[2];
    for (const nlohmann::json& commit : commits) {
        const int thread = commit["target"] == kTargets[0] ? 0 : 1;
        ASSERT_EQ(kTargets[thread], commit["target"]) << commit;
        ASSERT_EQ(3 + thread * 2, commit["count"]) << commit;
        const std::vector<uint32_t> words = commit["words"];
        const int round = (words[0] >> 8) & 0xFFFF;
        for (uint32_t i = 0; i < words.size(); ++i)
            ASSERT_EQ(static_cast<uint32_t>(thread << 24 | round << 8 | i), words[i]) << commit;
        seen[thread].insert(round);
    }
    // 150 different rounds on each side, out of exactly 300 commits, means no group was lost or
    // committed twice.
    EXPECT_EQ(static_cast<size_t>(kRounds), seen[0].size());
    EXPECT_EQ(static_cast<size_t>(kRounds), seen[1].size());
    EXPECT_EQ(static_cast<uint32_t>(kRounds - 1), chips.dspParam(0x5001));
    EXPECT_EQ(static_cast<uint32_t>(kRounds - 1), chips.dspParam(0x5002));
}

// A failed page select does not stop the write: the word is still tried three times and the result
// is 255. For a read, each try repeats the address and the read together. The write to 0x6000 has
// no page step and reports to the debug log instead of printing.
TEST_F(Dsp, AChipThatDoesNotAnswerGetsThreeTriesForThePageAndForTheWord) {
    chips.call("power", {{"chip", "dsp"}, {"on", false}});
    testing::internal::CaptureStdout();
    LogCapture log;
    EXPECT_EQ(255, ADSP_WriteReg32(0x0DFD, 1));
    EXPECT_EQ(255, sADSP_WriteReg32S(0x6000, 1));
    uint8_t word[4];
    EXPECT_EQ(255, ADSP_ReadReg32(0x5002, word));
    const std::string printed = testing::internal::GetCapturedStdout();
    const Lines expected =
        Lines(3, "write 72 4 f8990000 nak") + Lines(3, "write 72 6 0dfd00000001 nak") +
        Lines(3, "write 72 6 600000000001 nak") + Lines(3, "write 72 4 f8990001 nak") +
        Lines{"write 72 2 0002 nak", "read 72 4 nak",       "write 72 2 0002 nak",
              "read 72 4 nak",       "write 72 2 0002 nak", "read 72 4 nak"};
    EXPECT_EQ(expected, transactions("i2c-0", 6));
    // One line per failed step, not per try. The page register prints as f899, and the read of
    // 0x5002 prints as 2, its address within page 1.
    EXPECT_EQ(
        "ADSP write error with address f899\r\nADSP write error with address dfd\r\n"
        "ADSP write error with address f899\r\nADSP read error with address 2\r\n",
        printed);
    EXPECT_TRUE(log.has("debug", "ADSP write error [255] with address  24576, 6000"));
}

TEST_F(Dsp, WhileTheEnableByteIsZeroNothingReachesTheBus) {
    iicReadWriteEnable = 0;
    testing::internal::CaptureStdout();
    EXPECT_EQ(kDspRefused, ADSP_WriteReg32(0x0DFD, 1));
    const int words[1] = {1};
    EXPECT_EQ(kDspRefused, ADSP_SafeLoad(0x0DFD, words, 1));
    Clock::setSpeed(1000);
    dsp_Init();
    Clock::setSpeed(1);
    // The safeload and dsp_Init() are refused without printing; both lines come from the single
    // write, one for its page select and one for its word.
    EXPECT_EQ("ADSP write error with address f899\r\nADSP write error with address dfd\r\n",
              testing::internal::GetCapturedStdout());
    EXPECT_EQ(Lines{}, transactions(""));
}

TEST_F(Dsp, AChipWithoutSupplyLosesWhatItHeld) {
    ASSERT_EQ(0, ADSP_WriteReg32(0x0DFD, 0x01000000));
    chips.call("gpiopreset", {{"action", "poweroffWithoutdsp"}});
    EXPECT_EQ(0x01000000u, chips.dspParam(0x0DFD));
    chips.call("gpiopreset", {{"action", "poweroff"}});
    EXPECT_FALSE(chips.chip("dsp")["answers"].get<bool>());
    chips.call("gpiopreset", {{"action", "powerondsp"}});
    EXPECT_EQ(0u, chips.dspParam(0x0DFD));
    EXPECT_EQ(0, ADSP_WriteReg32(0x0DFD, 2));
    EXPECT_EQ(2u, chips.dspParam(0x0DFD));
}

TEST_F(Dsp, TheDownloadedImagesReadBackFromTheDspsMemories) {
    Clock::setSpeed(1000);
    dsp_Init();
    Clock::setSpeed(1);
    struct Image {
        uint32_t address;
        std::vector<uint8_t> bytes;
    };
    const Image images[] = {
        {0xC000, {kDspProgramImage.begin(), kDspProgramImage.end()}},
        {0x0000, {kDspFirstDataImage.begin(), kDspFirstDataImage.end()}},
        {0x6000, {kDspSecondDataImage.begin(), kDspSecondDataImage.end()}},
    };
    for (const Image& image : images) {
        const uint32_t words = static_cast<uint32_t>(image.bytes.size() / 4);
        EXPECT_EQ(image.bytes, chips.dspMemory(image.address, words)) << image.address;
    }
    // The control registers hold the last value each was given.
    EXPECT_EQ((std::vector<unsigned>{0, 2, 1, 0, 0}), chips.registers("dsp", 0xF400, 5));
    EXPECT_EQ(std::vector<unsigned>{0x001A}, chips.registers("dsp", 0xF194));
}

}  // namespace
