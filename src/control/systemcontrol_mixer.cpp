#include "control/systemcontrol.h"

#include <mutex>

#include "control/constants.h"
#include "control/settingtext.h"
#include "foundation/logging.h"
#include "foundation/settingtables.h"
#include "foundation/textnumber.h"

namespace {

// Inputs 0, 2, 4 and 1, 3, 5.
constexpr int kEvenInputs = 0x15;
constexpr int kOddInputs = 0x2A;
constexpr int kAllInputs = 0xFF;
constexpr int kMixerPairs = 3;

bool valid(int channel) {
    return channel >= 0 && channel < kInputCount;
}

bool selected(int mask, int channel) {
    return (mask >> channel) & 1;
}

}  // namespace

int SystemControl::SetMixerGain(int inputMask, int outputMask, float dB) {
    std::lock_guard<std::mutex> lock(settingsMutex);
    return setMixerGainLocked(inputMask, outputMask, dB);
}

int SystemControl::setMixerGainLocked(int inputMask, int outputMask, float dB) {
    // The range a restored configuration is held to as well.
    if (!recordTable<MixerSetting>().find(&MixerSetting::gain_in, 0)->rule.allows(dB)) {
        LOG_ERROR("mixer gain %f refused: not within -60..10 dB", dB);
        return -1;
    }
    if (OutputHandle* dsp = readyDsp())
        dsp->SetMatrixGain(inputMask, outputMask, dB);
    const std::string text = decimalText(dB);
    withRecords([&] {
        for (int output = 0; output < kInputCount; ++output) {
            for (int input = 0; input < kInputCount; ++input) {
                if (!selected(outputMask, output) || !selected(inputMask, input))
                    continue;
                std::string& stored = mixers[output].gain_in[input];
                float present = 0;
                if (!parseDecimal(stored, present) || present != dB)
                    stored = text;
            }
        }
    });
    return 0;
}

int SystemControl::SetMixerMute(int inputMask, int outputMask, int mute) {
    std::lock_guard<std::mutex> lock(settingsMutex);
    return setMixerMuteLocked(inputMask, outputMask, mute);
}

int SystemControl::setMixerMuteLocked(int inputMask, int outputMask, int mute) {
    if (OutputHandle* dsp = readyDsp())
        dsp->SetMatrixMute(inputMask, outputMask, mute);
    const std::string text = std::to_string(mute);
    withRecords([&] {
        for (int output = 0; output < kInputCount; ++output) {
            for (int input = 0; input < kInputCount; ++input) {
                if (!selected(outputMask, output) || !selected(inputMask, input))
                    continue;
                std::string& stored = mixers[output].mute_in[input];
                int present = 0;
                if (!parseLeadingInt(stored, present) || present != mute)
                    stored = text;
            }
        }
    });
    return 0;
}

int SystemControl::SaveMixerSettings(int input, int mixerOutput) {
    if (!valid(input) || !valid(mixerOutput))
        return 0;
    std::lock_guard<std::mutex> lock(settingsMutex);
    const size_t entry = static_cast<size_t>(input);
    const RecordTable<MixerSetting>& table = recordTable<MixerSetting>();
    saveSettings(
        mixers, mixerOutput,
        {table.find(&MixerSetting::gain_in, entry), table.find(&MixerSetting::mute_in, entry)});
    return 0;
}

int SystemControl::SetMixerDefault(int pair) {
    if (pair >= 0 && pair < kMixerPairs) {
        const int even = 2 * pair;
        const int odd = even + 1;
        SetMixerMute(kEvenInputs, 1 << even, 0);
        SetMixerMute(kOddInputs, 1 << odd, 0);
        SetMixerMute(kEvenInputs, 1 << odd, 1);
        SetMixerMute(kOddInputs, 1 << even, 1);
        SetMixerGain(kAllInputs, (1 << even) | (1 << odd), 0.0f);
        for (int input = 0; input < kInputCount; ++input) {
            SaveMixerSettings(input, even);
            SaveMixerSettings(input, odd);
        }
    }
    LOG_DEBUG("Load Default Mixer Config");
    return 0;
}

std::string SystemControl::GetMixerGain(int input, int mixerOutput) {
    if (!valid(input) || !valid(mixerOutput))
        return "";
    return withRecords([&] { return mixers[mixerOutput].gain_in[input]; });
}

std::string SystemControl::GetMixerMute(int input, int mixerOutput) {
    if (!valid(input) || !valid(mixerOutput))
        return "";
    return withRecords([&] { return mixers[mixerOutput].mute_in[input]; });
}
