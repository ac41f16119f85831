// The words of the signal-flow design's parameters against words worked out by hand from the
// design's formulas (single precision at every step, 2.7 as the first-order base, 6.283184 as
// 2 pi), and the values that must never reach a float-to-integer conversion.
#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "hardware/dsp/dspbase2d.h"
#include "hardware/dsp/dspcoefficients.h"

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The word is 10^(dB/20) times 2^24, truncated: -20 dB is 1677721.6, kept as 0x00199999. Above +24
// dB the gain is held there, and -150 dB comes to 0.53, so 0. NaN also becomes 0, a silent gain.
TEST(DspWords, GainsInDbBecomeLinear824Words) {
    struct Case {
        float dB;
        int32_t word;
    };
    const Case cases[] = {
        {0.0f, 0x01000000},
        {-6.0f, 0x00804DCE},
        {3.0f, 0x01699C10},
        {-12.0f, 0x00404DE6},
        {-20.0f, 0x00199999},
        {10.0f, 0x03298B08},
        {24.0f, 0x0FD953B0},
        {30.0f, 0x0FD953B0},
        {kInf, 0x0FD953B0},
        {-108.52f, 0x0000003E},
        {-140.0f, 1},
        {-150.0f, 0},
        {-1e30f, 0},
        {-kInf, 0},
        {kNaN, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.word, DSPBase2D::DbToFixed(c.dB)) << c.dB;
}

// A word spans -128 to just under 128: 128 times 2^24 is 2^31, one more than INT32_MAX, while -128
// lands exactly on INT32_MIN. Just above 0.5 a float moves in steps of 2^-24, so 0.5000001f is
// held as 0.5 plus two steps and gives 0x00800002.
TEST(DspWords, CoefficientsAreTimes2To24TruncatedAndSaturateBeyondTheWord) {
    struct Case {
        float k;
        int32_t word;
    };
    const Case cases[] = {
        {1.0f, 0x01000000},       {-1.0f, -0x01000000},
        {0.5000001f, 0x00800002}, {-0.5000001f, -0x00800002},
        {127.9f, 0x7FE66680},     {128.0f, INT32_MAX},
        {-128.0f, INT32_MIN},     {kInf, INT32_MAX},
        {-kInf, INT32_MIN},       {kNaN, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.word, coefficientWord(c.k)) << c.k;
}

// The words are b2, b1, b0, -a2, -a1 of a biquad at 48 kHz, each divided by a0. A peaking filter
// has b1 equal to a1, which is why the second and fifth words are opposites.
TEST(DspWords, APeakingBandAsWorkedOutByHand) {
    struct Case {
        float freq, q, gain;
        EqBandWords words;
    };
    const Case cases[] = {
        {1000, 2, 6, {15642536, -32516202, 17154246, -16019566, 32516202}},
        {100, 1, -12, {16506631, -33119072, 16615277, -16344691, 33119072}},
    };
    for (const Case& c : cases) {
        EqBandWords words{};
        ASSERT_TRUE(peakingBandWords(c.freq, c.q, c.gain, words)) << c.freq;
        EXPECT_EQ(c.words, words) << c.freq;
    }
    // A Q of 0 makes no filter: refused, the words left alone.
    EqBandWords words = kFlatBand;
    EXPECT_FALSE(peakingBandWords(1000, 0, 6, words));
    EXPECT_FALSE(peakingBandWords(kNaN, 2, 6, words));
    EXPECT_EQ(kFlatBand, words);
}

// With p = 2.7^(-2 pi f / 48000), a low-pass is {0, 1 - p, p} and a high-pass {-p, p, p}. At 100
// Hz p is 16560497 in 8.24, and 16777216 - 16560497 = 216719.
TEST(DspWords, AFirstOrderSectionAsWorkedOutByHand) {
    struct Case {
        Section kind;
        float freq;
        SectionWords words;
    };
    const Case cases[] = {
        {Section::LowPass, 100, {0, 216719, 16560497}},
        {Section::HighPass, 100, {-16560497, 16560497, 16560497}},
        {Section::LowPass, 12000, {0, 13252408, 3524807}},
        {Section::HighPass, 80, {-16603615, 16603615, 16603615}},
    };
    for (const Case& c : cases) {
        SectionWords words{};
        ASSERT_TRUE(firstOrderSectionWords(c.kind, c.freq, words)) << c.freq;
        EXPECT_EQ(c.words, words) << c.freq;
    }
    // 2.7 to a huge power is no number a word can take.
    SectionWords words = kBypassSection;
    EXPECT_FALSE(firstOrderSectionWords(Section::LowPass, -1e38f, words));
    EXPECT_EQ(kBypassSection, words);
}

// A tenth of a millisecond is 4.8 samples and the product is truncated: 10.05 becomes 10.1, then
// 484.8, then 484. A huge delay saturates.
TEST(DspWords, DelaysGoToTheNearestTenthOfAMillisecondThenToSamples) {
    struct Case {
        float ms;
        int32_t samples;
    };
    const Case cases[] = {
        {10.04f, 480},  {10.05f, 484}, {0.0f, 0},   {0.05f, 4},
        {29.96f, 1440}, {30.0f, 1440}, {5.5f, 264}, {1e30f, INT32_MAX},
    };
    for (const Case& c : cases) {
        int32_t samples = -1;
        ASSERT_TRUE(delaySamples(c.ms, samples)) << c.ms;
        EXPECT_EQ(c.samples, samples) << c.ms;
    }
    for (const float ms : {kNaN, kInf, -kInf}) {
        // -1 is no result the table above yields, so finding it afterwards proves the refusal
        // wrote nothing.
        int32_t samples = -1;
        EXPECT_FALSE(delaySamples(ms, samples)) << ms;
        EXPECT_EQ(-1, samples);
    }
}

// The word is 2^(24 - step): step 10 gives 2^14, 0x4000. Steps below 5 give step 5's 2^19, those
// above 23 give step 23's 2.
TEST(DspWords, TheDynamicsStepIsHeldToFiveToTwentyThree) {
    struct Case {
        int step;
        int32_t word;
    };
    const Case cases[] = {{-3, 0x00080000}, {4, 0x00080000}, {5, 0x00080000},
                          {10, 0x00004000}, {23, 2},         {24, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(c.word, dynamicsStepWord(c.step)) << c.step;
}

}  // namespace
