#pragma once

#include <array>
#include <cstdint>

// The arithmetic behind the signal-flow design's parameter words: coefficients of the EQ bands
// and of the first-order filter sections, delays in samples, the dynamics step. All of it is
// single precision except where a function says otherwise, and the build keeps the compiler
// from fusing a multiply and an add (-ffp-contract=off), so that every compiler and the
// board's ARM give the very same words.
//
// No value that is not finite, or that a 32-bit word cannot hold, ever reaches a float-to-
// integer conversion: a function that could meet one refuses (false), and a finite value beyond
// the word saturates at its end.

inline constexpr int32_t kFixedOne = 0x01000000;  // 1.0 in 8.24

using EqBandWords = std::array<int32_t, 5>;
using SectionWords = std::array<int32_t, 3>;

// A band that passes the signal unchanged, and a filter stage that does.
inline constexpr EqBandWords kFlatBand = {0, 0, kFixedOne, 0, 0};
inline constexpr SectionWords kBypassSection = {0, kFixedOne, 0};

// The 8.24 word of a coefficient: k x 2^24 (k x 0.0078125 x 2147483648.0), truncated toward zero.
int32_t coefficientWord(float k);

// The angular frequency of f Hz at the design's 48 kHz: f x 6.283184 / 48000 in double
// precision (with that constant, not a closer 2 pi), narrowed to float.
float angularFrequency(float freq);

// The five words of a peaking EQ band (b2, b1, b0, -a2, -a1, each divided by a0) at freq Hz
// with quality q and gain dB. False, nothing written to words, when a coefficient is not finite
// (a Q of 0, for one).
bool peakingBandWords(float freq, float q, float gainDb, EqBandWords& words);

// A first-order section at freq Hz, p = 2.7^-w: low-pass 0, 1 - p, p; high-pass -p, p, p.
// False, nothing written, when p is not finite.
enum class Section { LowPass, HighPass };
bool firstOrderSectionWords(Section kind, float freq, SectionWords& words);

// The samples at 48 kHz of a delay in ms: brought to the nearest 0.1 ms (halves away from zero),
// times 48, truncated toward zero. False for a delay that is not finite.
bool delaySamples(float ms, int32_t& samples);

// The dynamics step word, 2^(24 - step) with the step held to 5..23.
int32_t dynamicsStepWord(int step);
