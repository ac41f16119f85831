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
    StoredChange change;
    addCrosspoints(change, &MixerSetting::gain_in, inputMask, outputMask, decimalText(dB));
    if (!change.commit(recordsMutex))
        return -1;
    if (OutputHandle* dsp = readyDsp())
        dsp->SetMatrixGain(inputMask, outputMask, dB);
    return 0;
}

int SystemControl::SetMixerMute(int inputMask, int outputMask, int mute) {
    std::lock_guard<std::mutex> lock(settingsMutex);
    return setMixerMuteLocked(inputMask, outputMask, mute);
}

int SystemControl::setMixerMuteLocked(int inputMask, int outputMask, int mute) {
    StoredChange change;
    addCrosspoints(change, &MixerSetting::mute_in, inputMask, outputMask, std::to_string(mute));
    if (!change.commit(recordsMutex))
        return -1;
    if (OutputHandle* dsp = readyDsp())
        dsp->SetMatrixMute(inputMask, outputMask, mute);
    return 0;
}

void SystemControl::addCrosspoints(StoredChange& change,
                                   std::vector<std::string> MixerSetting::*list, int inputMask,
                                   int outputMask, const std::string& text) {
    float wanted = 0;
    const bool number = parseDecimal(text, wanted);
    for (int output = 0; output < kInputCount; ++output) {
        for (int input = 0; input < kInputCount; ++input) {
            if (!selected(outputMask, output) || !selected(inputMask, input))
                continue;
            // A crosspoint that holds the same number keeps its text.
            const std::string stored = withRecords([&] { return (mixers[output].*list)[input]; });
            float present = 0;
            if (!number || !parseDecimal(stored, present) || present != wanted)
                change.set(mixers, output, list, static_cast<size_t>(input), text);
        }
    }
}

int SystemControl::SaveMixerSettings(int input, int mixerOutput) {
    if (!valid(input) || !valid(mixerOutput))
        return 0;
    std::lock_guard<std::mutex> lock(settingsMutex);
    const size_t entry = static_cast<size_t>(input);
    const RecordTable<MixerSetting>& table = recordTable<MixerSetting>();
    const bool stored = saveSettings(
        mixers, mixerOutput,
        {table.find(&MixerSetting::gain_in, entry), table.find(&MixerSetting::mute_in, entry)});
    return stored ? 0 : -1;
}

int SystemControl::SetMixerDefault(int pair) {
    if (pair >= 0 && pair < kMixerPairs) {
        const int even = 1 << (2 * pair);
        const int odd = even << 1;
        // The whole pair's default in one store: each output hears its own side.
        std::lock_guard<std::mutex> lock(settingsMutex);
        StoredChange change;
        addCrosspoints(change, &MixerSetting::mute_in, kEvenInputs, even, "0");
        addCrosspoints(change, &MixerSetting::mute_in, kOddInputs, odd, "0");
        addCrosspoints(change, &MixerSetting::mute_in, kEvenInputs, odd, "1");
        addCrosspoints(change, &MixerSetting::mute_in, kOddInputs, even, "1");
        addCrosspoints(change, &MixerSetting::gain_in, kAllInputs, even | odd, decimalText(0.0f));
        if (!change.commit(recordsMutex))
            return -1;
        if (OutputHandle* dsp = readyDsp()) {
            dsp->SetMatrixMute(kEvenInputs, even, 0);
            dsp->SetMatrixMute(kOddInputs, odd, 0);
            dsp->SetMatrixMute(kEvenInputs, odd, 1);
            dsp->SetMatrixMute(kOddInputs, even, 1);
            dsp->SetMatrixGain(kAllInputs, even | odd, 0.0f);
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
