#include "hardware/dsp/dspbase2d.h"

#include "foundation/logging.h"
#include "hardware/dsp/adsp.h"
#include "hardware/dsp/dspcoefficients.h"
#include "hardware/dsp/dspparametermap.h"

namespace {

// A filter stage is one first-order section: 6 dB per octave.
constexpr int kDbPerStage = 6;
constexpr float kHighPass80Hz = 80.0f;

template <size_t N>
int safeload(unsigned address, const std::array<int32_t, N>& words) {
    return ADSP_SafeLoad(static_cast<int>(address), words.data(), static_cast<int>(N));
}

}  // namespace

int DSPBase2D::SetEqBand(int output, int band, const std::string& freq, const std::string& q,
                         const std::string& gainDb, int enable) {
    if (!dspmap::validChannel(output) || band < 0 || band >= dspmap::kEqBands)
        return 0;
    EqBandWords words = kFlatBand;
    float gain = 0;
    if (enable != 0) {
        if (!readNumber("EQ gain", gainDb, gain))
            return -1;
    }
    if (gain != 0.0f) {
        float frequency = 0;
        float quality = 0;
        if (!readNumber("EQ frequency", freq, frequency) || !readNumber("EQ Q", q, quality))
            return -1;
        if (!peakingBandWords(frequency, quality, gain, words)) {
            LOG_ERROR("EQ band %d of output %d: no band at %s Hz, Q %s, %s dB; nothing written",
                      band, output, freq.c_str(), q.c_str(), gainDb.c_str());
            return -1;
        }
    }
    return safeload(dspmap::kEqBand[output][band], words);
}

int DSPBase2D::writeFilter(int output, bool lowPass, const std::string& freq, int slope) {
    if (!dspmap::validChannel(output))
        return 0;
    const int active = slope / kDbPerStage;
    if (active > dspmap::kFilterStages)
        return -1;
    SectionWords section = kBypassSection;
    if (active > 0) {
        float frequency = 0;
        if (!readNumber(lowPass ? "low-pass frequency" : "high-pass frequency", freq, frequency))
            return -1;
        if (!firstOrderSectionWords(lowPass ? Section::LowPass : Section::HighPass, frequency,
                                    section)) {
            LOG_ERROR("output %d: no filter stage at %s Hz; nothing written", output, freq.c_str());
            return -1;
        }
    }
    const auto& stages = lowPass ? dspmap::kLowPassStage[output] : dspmap::kHighPassStage[output];
    int result = 0;
    for (int stage = 0; stage < dspmap::kFilterStages; ++stage)
        result = safeload(stages[stage], stage < active ? section : kBypassSection);
    return result;
}

int DSPBase2D::bypassFilter(int output, bool lowPass) {
    return writeFilter(output, lowPass, "", 0);
}

int DSPBase2D::SetLowPass(int output, const std::string& freq, const std::string&, int slope) {
    return writeFilter(output, true, freq, slope);
}

int DSPBase2D::BypassLowPass(int output) {
    return bypassFilter(output, true);
}

int DSPBase2D::SetHighPass(int output, const std::string& freq, const std::string&, int slope) {
    return writeFilter(output, false, freq, slope);
}

int DSPBase2D::BypassHighPass(int output) {
    return bypassFilter(output, false);
}

int DSPBase2D::SetHighPass80(int on) {
    SectionWords section;
    firstOrderSectionWords(Section::HighPass, kHighPass80Hz, section);
    int result = ADSP_WriteReg32(dspmap::kHighPass80Switch, on ? 1 : 0);
    for (const uint16_t address : dspmap::kHighPass80Sections)
        result = safeload(address, section);
    return result;
}

int DSPBase2D::SetDelay(int output, const std::string& ms) {
    if (!dspmap::validChannel(output))
        return 0;
    float delay = 0;
    int32_t samples = 0;
    if (!readNumber("delay", ms, delay) || !delaySamples(delay, samples))
        return -1;
    return ADSP_SafeLoad(dspmap::kDelay[output], &samples, 1);
}
