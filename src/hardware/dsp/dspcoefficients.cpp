/*
 * Turns filter, delay and dynamics settings into the integer words the DSP takes. The filter
 * functions compute in float, check that the result is finite and only then pass it to
 * coefficientWord, which scales it and hands it to saturatingWord for the conversion; delays go to
 * saturatingWord directly. Nothing here keeps state, so calls can come in any order.
 */
#include "hardware/dsp/dspcoefficients.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kTwoPi = 6.283184;
constexpr double kSampleRate = 48000.0;
constexpr float kFirstOrderBase = 2.7f;
constexpr float kSamplesPerMs = 48.0f;
constexpr int kMinDynamicsStep = 5;
constexpr int kMaxDynamicsStep = 23;

// The word of a finite value, truncated toward zero; beyond the word it saturates.
int32_t saturatingWord(float value) {
    // 2^31 is exact in float; every float below it converts.
    constexpr float kLimit = 2147483648.0f;
    if (value >= kLimit)
        return INT32_MAX;
    if (value <= -kLimit)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

template <size_t N>
bool allFinite(const float (&values)[N]) {
    return std::all_of(std::begin(values), std::end(values),
                       [](float value) { return std::isfinite(value); });
}

}  // namespace

int32_t coefficientWord(float k) {
    if (std::isnan(k))
        return 0;
    // 1.0 gives 2^24, the value of kFixedOne; from 128 up the word saturates at INT32_MAX.
    return saturatingWord(k * 0.0078125f * 2147483648.0f);
}

float angularFrequency(float freq) {
    return static_cast<float>(static_cast<double>(freq) * kTwoPi / kSampleRate);
}

bool peakingBandWords(float freq, float q, float gainDb, EqBandWords& words) {
    // The square root of the linear gain: 0 dB gives 1, 12 dB about 2. At 0 dB numerator and
    // denominator match, so the band leaves the signal unchanged.
    const float a = powf(10.0f, gainDb / 40.0f);
    const float w = angularFrequency(freq);
    const float s = sinf(w);
    const float c = cosf(w);
    const float alpha = s / (2.0f * q);
    const float a0 = 1.0f + alpha / a;
    const float k[5] = {
        (1.0f - a * alpha) / a0,  (-2.0f * c) / a0, (1.0f + a * alpha) / a0,
        -(1.0f - alpha / a) / a0, (2.0f * c) / a0,
    };
    if (!allFinite(k))
        return false;
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = coefficientWord(k[i]);
    return true;
}

bool firstOrderSectionWords(Section kind, float freq, SectionWords& words) {
    const float p = powf(kFirstOrderBase, -angularFrequency(freq));
    if (!std::isfinite(p))
        return false;
    if (kind == Section::LowPass)
        words = {0, coefficientWord(1.0f - p), coefficientWord(p)};
    else
        words = {coefficientWord(-p), coefficientWord(p), coefficientWord(p)};
    return true;
}

bool delaySamples(float ms, int32_t& samples) {
    if (!std::isfinite(ms))
        return false;
    // 1.26 ms becomes 13 tenths, then 1.3 x 48 = 62.4, which truncates to 62 samples.
    const float tenths = roundf(ms * 10.0f);
    samples = saturatingWord(tenths / 10.0f * kSamplesPerMs);
    return true;
}

int32_t dynamicsStepWord(int step) {
    return kFixedOne >> std::clamp(step, kMinDynamicsStep, kMaxDynamicsStep);
}
