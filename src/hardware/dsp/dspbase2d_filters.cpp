/*
 * Computes the coefficient words of EQ bands, low-pass and high-pass filters and the output delay,
 * and loads them into the SigmaDSP by safeload. Each band or filter section goes out as one group,
 * so the DSP does not run it on a mix of old and new coefficients. Low-pass, high-pass and their
 * bypasses share one path that differs in section type and addresses. Words that cannot be
 * computed there are logged and leave the DSP untouched.
 */
#include "hardware/dsp/dspbase2d.h"

#include "foundation/logging.h"
#include "hardware/dsp/adsp.h"
#include "hardware/dsp/dspcoefficients.h"
#include "hardware/dsp/dspparametermap.h"

namespace {

// A filter stage is one first-order section: 6 dB per octave.
constexpr int kDbPerStage = 6;
constexpr float kHighPass80Hz = 80.0f;

// N is the number of words sent, and must stay within the 1 to 5 that the safeload window takes.
template <size_t N>
int safeload(unsigned address, const std::array<int32_t, N>& words) {
    return ADSP_SafeLoad(static_cast<int>(address), words.data(), static_cast<int>(N));
}

}  // namespace

int DSPBase2D::SetEqBand(int output, int band, int freq, int q, int gainDb, int enable) {
    if (!dspmap::validChannel(output) || band < 0 || band >= dspmap::kEqBands)
        return 0;
    EqBandWords words = kFlatBand;
    // A disabled band or one at 0 dB keeps the flat words, so its frequency and Q are not looked
    // at.
    if (enable != 0 && gainDb != 0) {
        if (!peakingBandWords(static_cast<float>(freq), static_cast<float>(q),
                              static_cast<float>(gainDb), words)) {
            LOG_ERROR("EQ band %d of output %d: no band at %d Hz, Q %d, %d dB; nothing written",
                      band, output, freq, q, gainDb);
            return -1;
        }
    }
    return safeload(dspmap::kEqBand[output][band], words);
}

int DSPBase2D::writeFilter(int output, bool lowPass, int freq, int slope) {
    if (!dspmap::validChannel(output))
        return 0;
    // Whole division rounds the slope down: 24 gives 4 stages, 23 gives 3, 35 gives 5, and 36
    // gives 6 and is refused. Below 6 no stage is active and the filter passes the signal.
    const int active = slope / kDbPerStage;
    if (active > dspmap::kFilterStages)
        return -1;
    SectionWords section = kBypassSection;
    if (active > 0) {
        if (!firstOrderSectionWords(lowPass ? Section::LowPass : Section::HighPass,
                                    static_cast<float>(freq), section)) {
            LOG_ERROR("output %d: no filter stage at %d Hz; nothing written", output, freq);
            return -1;
        }
    }
    const auto& stages = lowPass ? dspmap::kLowPassStage[output] : dspmap::kHighPassStage[output];
    int result = 0;
    // Stages past the active ones are written as bypass, which clears those left from a steeper
    // slope.
    for (int stage = 0; stage < dspmap::kFilterStages; ++stage)
        result = safeload(stages[stage], stage < active ? section : kBypassSection);
    return result;
}

int DSPBase2D::bypassFilter(int output, bool lowPass) {
    // Slope 0 makes no stage active, so the frequency of 0 never reaches the coefficient
    // calculation.
    return writeFilter(output, lowPass, 0, 0);
}

int DSPBase2D::SetLowPass(int output, int freq, int, int slope) {
    return writeFilter(output, true, freq, slope);
}

int DSPBase2D::BypassLowPass(int output) {
    return bypassFilter(output, true);
}

int DSPBase2D::SetHighPass(int output, int freq, int, int slope) {
    return writeFilter(output, false, freq, slope);
}

int DSPBase2D::BypassHighPass(int output) {
    return bypassFilter(output, false);
}

int DSPBase2D::SetHighPass80(int on) {
    SectionWords section;
    firstOrderSectionWords(Section::HighPass, kHighPass80Hz, section);
    // The sections are loaded whether the switch goes on or off, and the result is that of the
    // last section.
    int result = ADSP_WriteReg32(dspmap::kHighPass80Switch, on ? 1 : 0);
    for (const uint16_t address : dspmap::kHighPass80Sections)
        result = safeload(address, section);
    return result;
}

int DSPBase2D::SetDelay(int output, float ms) {
    if (!dspmap::validChannel(output))
        return 0;
    int32_t samples = 0;
    if (!delaySamples(ms, samples)) {
        LOG_ERROR("delay: \"%f\" is not a number, nothing written", ms);
        return -1;
    }
    // The delay is sent as an integer count of samples, not as an 8.24 word.
    return ADSP_SafeLoad(dspmap::kDelay[output], &samples, 1);
}
