#include "control/systemcontrol.h"

#include <cstdint>
#include <mutex>

#include "control/constants.h"
#include "control/duckingprocess.h"
#include "control/settingtext.h"
#include "foundation/logging.h"
#include "foundation/settingtables.h"
#include "foundation/settingwords.h"

// Each step reads what is stored and applies it under the lock the setters take, so a change
// made meanwhile through a setter is either re-applied here or applied after.

namespace {

// The outputs whose volume is re-applied here; the power-on sets outputs 0 and 1 before.
constexpr int kFirstLineOutput = 2;

// A stored ducking value read as a whole number; one that is not a number counts as a new
// device's value.
int storedWhole(const DuckingSetting& setting, const SettingField<DuckingSetting>& field,
                StoredNumbers& numbers) {
    int fallback = 0;
    parseLeadingInt(field.defaultText.at(0), fallback);
    return numbers.whole(field.access.get(setting), fallback, field.column);
}

// `what` names the input or mixer output, counted from 1.
void logErrors(const std::string& what, const StoredNumbers& numbers) {
    if (!numbers.ok())
        LOG_INFO("Ducking init error:%s", (what + ": not a number: " + numbers.errors()).c_str());
}

}  // namespace

int SystemControl::DuckingInit() {
    LOG_INFO("Ducking init...");
    for (int input = 0; input < kInputCount; ++input) {
        reapplyInput(input);
        reapplyDucking(input);
        reapplyMixerRow(input);
    }
    if (ducking)
        ducking->Enable();
    return 0;
}

void SystemControl::reapplyInput(int input) {
    reapplyInputFields(input, InputApply::Step::BeforeLineVolume);
    if (input >= kFirstLineOutput)
        ReapplyOutputVolume(input);
    reapplyInputFields(input, InputApply::Step::AfterLineVolume);
}

void SystemControl::reapplyInputFields(int input, InputApply::Step step) {
    for (const InputReach& reach : inputReaches()) {
        if (reach.how.step == step)
            reach.how.apply(*this, input);
    }
}

void SystemControl::reapplyDucking(int input) {
    if (!ducking)
        return;
    StoredNumbers numbers;
    {
        std::lock_guard<std::mutex> lock(ducking->mutex);
        const DuckingSetting setting = duckingSettings.get(input);
        setDuckingEnableLocked(
            input, wordOf<FilterSwitch>(setting.enabled) == FilterSwitch::Enable ? 1 : 0, 1);
        for (const DuckingSettings::Parameter& parameter : DuckingSettings::parameters())
            setDuckingParameterLocked(input, parameter.field->column,
                                      storedWhole(setting, *parameter.field, numbers), 1);
    }
    logErrors("input " + std::to_string(input + 1), numbers);
}

void SystemControl::reapplyMixerRow(int mixerOutput) {
    StoredNumbers numbers;
    {
        std::lock_guard<std::mutex> lock(settingsMutex);
        const MixerSetting setting = mixer.records().at(static_cast<size_t>(mixerOutput));
        for (int input = 0; input < kInputCount; ++input) {
            const size_t entry = static_cast<size_t>(input);
            const float gain = numbers.decimal(setting.gain_in[entry], 0.0f,
                                               MixerSettings::gainField(entry).column);
            const int mute =
                numbers.whole(setting.mute_in[entry], 0, MixerSettings::muteField(entry).column);
            setMixerCrosspointsLocked({1 << input, 1 << mixerOutput, gain, {}});
            setMixerCrosspointsLocked(
                {1 << input, 1 << mixerOutput, {}, static_cast<uint8_t>(mute)});
        }
    }
    logErrors("mixer output " + std::to_string(mixerOutput + 1), numbers);
}
