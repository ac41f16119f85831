#include "control/systemcontrol.h"

#include <algorithm>
#include <iterator>
#include <mutex>

#include "control/constants.h"
#include "control/duckingprocess.h"
#include "control/settingtext.h"
#include "foundation/clock.h"
#include "foundation/logging.h"
#include "foundation/settingwords.h"
#include "foundation/sqlite3base.h"
#include "foundation/textnumber.h"

namespace {

// The fade of SwitchInputAnalogType: 7 dB steps, 20 ms apart, from the top of the gain range
// down, and from the bottom up.
constexpr int kFadeStepDb = 7;
constexpr int kFadeTopDb = 10;
constexpr int kFadeBottomDb = -60;
constexpr int kFadeStepMs = 20;
constexpr int kFadePauseMs = 1000;
constexpr int kPhantomSettleMs = 4000;
// The input mute cycle: the amplifier's paths close before it is disabled, and the input stage
// and the amplifier get their time to go quiet or come up.
constexpr int kPathCloseMs = 20;
constexpr int kStageSettleMs = 100;
// Outputs 3 and 4 (the line outputs) are silenced in the DSP for the cycle.
constexpr int kLineOutputs[] = {2, 3};

// Every input's detect threshold at power-on, before its type sets the type's own.
constexpr float kStartThresholdDb = -71.0f;

// The signal-detect levels by audio_signal_detect_level; another text gives the first.
struct DetectLevel {
    const char* level;
    float dB;
};
constexpr DetectLevel kDetectLevels[] = {
    {"2", -70.5f}, {"3", -67.0f}, {"4", -64.5f}, {"5", -62.5f}, {"6", -60.9f}, {"7", -59.6f},
};

}  // namespace

const std::vector<SystemControl::InputReach>& SystemControl::inputReaches() {
    using Step = InputApply::Step;
    static const std::vector<InputReach> table = {
        // A mute text other than "on" is stored as "off" first.
        {{&InputSetting::mute},
         {Step::BeforeLineVolume,
          [](SystemControl& hub, int input) {
              std::lock_guard<std::mutex> lock(hub.settingsMutex);
              const bool mute = wordOf<OnOff>(hub.inputSettings.get(input).mute) == OnOff::On;
              StoredChange change;
              hub.inputSettings.addChanged(change, {input}, &InputSetting::mute,
                                           textOf(mute ? OnOff::On : OnOff::Off));
              if (!change.commit())
                  return kNotStored;
              OutputHandle* dsp = hub.readyDsp();
              if (!dsp)
                  return 0;
              dsp->SetInputMute(input, mute ? 1 : 0);
              return 1;
          }}},
        // Both inputs of a stereo pair take the input's gain, and hold its text as the setter
        // writes it (a new device's "0" is stored so once). A gain that is no number is applied,
        // and stored, as 0 dB; the DSP takes the gain even when the database cannot store it.
        {{&InputSetting::input_gain},
         {Step::BeforeLineVolume,
          [](SystemControl& hub, int input) {
              std::lock_guard<std::mutex> lock(hub.settingsMutex);
              const std::string text = hub.inputSettings.get(input).input_gain;
              float gain = 0;
              if (!parseDecimal(text, gain)) {
                  LOG_DEBUG("Invalid argument:%s", ("input_gain \"" + text + "\"").c_str());
                  gain = 0;
              }
              if (!InputSettings::gainAllowed(gain))
                  return 0;
              const std::vector<int> targets = hub.inputSettings.pairTargets(input);
              StoredChange change;
              hub.inputSettings.addGain(change, targets, gain);
              change.commit();
              OutputHandle* dsp = hub.readyDsp();
              if (!dsp)
                  return 0;
              for (const int target : targets)
                  dsp->SetInputGain(target, gain);
              return 1;
          }}},
        // Not the stored threshold: every input starts at one, and its type then sets its own.
        {{&InputSetting::input_threshold},
         {Step::AfterLineVolume,
          [](SystemControl& hub, int input) {
              return hub.SetInputThreshold(input, kStartThresholdDb, 1);
          }}},
        // Both inputs of a pair take the mode, and store it. A pair's mode then gives a stereo
        // pair its first input's ducking, under the ducking lock alone.
        {{&InputSetting::input_mode},
         {Step::AfterLineVolume,
          [](SystemControl& hub, int input) {
              int applied = 0;
              {
                  std::lock_guard<std::mutex> lock(hub.settingsMutex);
                  applied = hub.applyInputMode(input);
              }
              if (applied != 0)
                  hub.reapplyStereoDucking();
              return applied;
          }}},
        // The type's threshold, input-stage mode and trim, then the gain again with the trim.
        {{&InputSetting::analog_type},
         {Step::AfterLineVolume,
          [](SystemControl& hub, int input) {
              if (!InputSettings::analog(input))
                  return 0;
              std::lock_guard<std::mutex> lock(hub.settingsMutex);
              return hub.applyAnalogType(input, hub.inputSettings.get(input).analog_type, false);
          }}},
        // The power manager switches every input's phantom power from its stored value early in
        // its power-on, before the signal processor is loaded.
        {{&InputSetting::phantom_power}, {Step::Elsewhere, nullptr}},
        // The device preset gives the input stage every input's trim at power-on.
        {{&InputSetting::input_level_trim}, {Step::Elsewhere, nullptr}},
        // A name reaches no hardware.
        {{&InputSetting::input_name}, {Step::Elsewhere, nullptr}},
    };
    return table;
}

int SystemControl::reachInput(int input, const std::vector<std::string InputSetting::*>& changed) {
    int result = 0;
    for (const InputReach* reach : InputReach::of(inputReaches(), changed)) {
        if (reach->how.apply)
            result = reach->how.apply(*this, input);
    }
    return result;
}

int SystemControl::SetInputGain(int input, float dB, int) {
    if (!InputSettings::gainAllowed(dB) || !InputSettings::valid(input))
        return 0;
    {
        std::lock_guard<std::mutex> lock(settingsMutex);
        // An input that holds the text already stores nothing.
        StoredChange change;
        inputSettings.addGain(change, inputSettings.pairTargets(input), dB);
        if (!change.commit())
            return kNotStored;
    }
    reachInput(input, {&InputSetting::input_gain});
    return 1;
}

int SystemControl::SetInputMute(const std::vector<int>& targets, int mute) {
    for (const int input : targets) {
        if (!InputSettings::valid(input))
            return 0;
    }
    {
        std::lock_guard<std::mutex> lock(settingsMutex);
        StoredChange change;
        inputSettings.addChanged(change, targets, &InputSetting::mute,
                                 textOf(mute ? OnOff::On : OnOff::Off));
        if (!change.commit())
            return kNotStored;
    }
    // Each input's mute reaches the DSP, changed or not.
    for (const int input : targets)
        reachInput(input, {&InputSetting::mute});
    return 0;
}

int SystemControl::SetInputPhantomPower(int input, const std::string& power, int force) {
    if (!InputSettings::analog(input))
        return -1;
    std::lock_guard<std::mutex> lock(settingsMutex);
    StoredChange change;
    inputSettings.addChanged(change, {input}, &InputSetting::phantom_power, power);
    if (change.empty() && !force)
        return 0;
    if (!change.commit())
        return kNotStored;
    links.inputStage->SetAmpPhantomPower(input, wordOf<OnOff>(power) == OnOff::On ? 1 : 0);
    LOG_DEBUG("Set Input%d Phantom Power: %s", input + 1, power.c_str());
    return 0;
}

int SystemControl::SetInputThreshold(int input, float dB, int force) {
    if (!InputSettings::valid(input))
        return 0;
    if (!inputSettings.setThreshold(input, decimalText(dB), force))
        return 1;
    if (ducking)
        ducking->SetDetectThreshold(input, OutputHandle::DbToLinear(dB));
    LOG_DEBUG("Set Input[%d] Detect Threshold: %.0f dB", input + 1, dB);
    return 1;
}

int SystemControl::SetAnalogInputMode(int input, const std::string& mode, int force) {
    if (!InputSettings::allows(&InputSetting::input_mode, mode) || !InputSettings::valid(input))
        return 0;
    {
        std::lock_guard<std::mutex> lock(settingsMutex);
        if (inputSettings.get(input).input_mode == mode && !force)
            return 0;
        // Both inputs of the pair hold the mode.
        const int first = input & ~1;
        StoredChange change;
        inputSettings.addChanged(change, {first, first + 1}, &InputSetting::input_mode, mode);
        if (!change.commit())
            return kNotStored;
    }
    reachInput(input, {&InputSetting::input_mode});
    return 1;
}

int SystemControl::applyInputMode(int input) {
    const std::string mode = inputSettings.get(input).input_mode;
    if (!InputSettings::allows(&InputSetting::input_mode, mode))
        return 0;
    const int first = input & ~1;
    const int second = first + 1;
    StoredChange change;
    inputSettings.addChanged(change, {first, second}, &InputSetting::input_mode, mode);
    if (!change.commit())
        return kNotStored;
    const bool stereo = wordOf<ChannelMode>(mode) == ChannelMode::Stereo;
    LOG_DEBUG(stereo ? "Input%d/%d to stereo mode" : "Input%d/%d to mono mode", first, second);
    if (OutputHandle* dsp = readyDsp()) {
        dsp->SetStereoMode(first, stereo ? 1 : 0);
        dsp->SetStereoMode(second, stereo ? 1 : 0);
    }
    return 1;
}

int SystemControl::SetInputAnalogType(int input, AnalogType type, int force) {
    return SetInputAnalogType(std::vector<int>{input}, type, force);
}

int SystemControl::SetInputAnalogType(const std::vector<int>& targets, AnalogType analogType,
                                      int force) {
    for (const int input : targets) {
        if (!InputSettings::analog(input))
            return 0;
    }
    const std::string type = textOf(analogType);
    // The inputs that take the type (each when forced), stored in one change.
    std::vector<int> retyped;
    {
        std::lock_guard<std::mutex> lock(settingsMutex);
        retyped =
            force ? targets : inputSettings.differing(targets, &InputSetting::analog_type, type);
        if (!storeAnalogTypes(retyped, type))
            return kNotStored;
    }
    int result = 0;
    for (const int input : targets) {
        const bool changes = std::find(retyped.begin(), retyped.end(), input) != retyped.end();
        result = changes ? reachInput(input, {&InputSetting::analog_type}) : 0;
    }
    return result;
}

bool SystemControl::storeAnalogTypes(const std::vector<int>& targets, const std::string& type) {
    StoredChange change;
    inputSettings.addChanged(change, targets, &InputSetting::analog_type, type);
    return change.commit();
}

int SystemControl::applyAnalogType(int input, const std::string& type, bool update) {
    OutputHandle* dsp = readyDsp();
    if (!dsp)
        return 0;
    const InputSettings::AnalogType* settings = InputSettings::analogType(type);
    if (!settings)
        return 0;
    SetInputThreshold(input, update ? settings->updateThreshold : settings->threshold, 1);
    inputHandle->AnalogInputModeSet(input, settings->mode);
    dsp->SetInputTrim(input, settings->trim);
    if (update)
        return 1;
    // The gain again, now with the new trim.
    float gain = 0;
    if (!parseDecimal(inputSettings.get(input).input_gain, gain))
        return 0;
    dsp->SetInputGain(input, gain);
    return 1;
}

int SystemControl::SwitchInputAnalogType(const std::vector<int>& numbers, AnalogType type) {
    return SwitchInputStage(numbers, type, std::nullopt);
}

int SystemControl::SwitchInputStage(const std::vector<int>& numbers,
                                    std::optional<AnalogType> analogType,
                                    std::optional<OnOff> phantomPower) {
    // The inputs counted from 0; only those with an analogue stage.
    std::vector<int> targets;
    for (const int number : numbers) {
        if (InputSettings::analog(number - 1))
            targets.push_back(number - 1);
    }
    const auto storedGain = [this](int input) {
        int gain = 0;
        parseLeadingInt(inputSettings.get(input).input_gain, gain);
        return gain;
    };

    // The amplifier stays off and the mute LED lit for the whole change.
    const bool cycle = phantomPower.has_value();
    if (cycle)
        beginInputMuteCycle();
    else
        links.amp->setAmpMute(1);
    // The fade runs its course whatever is stored, so the inputs are heard again. The new types
    // are stored together, each applied once its input is faded out.
    int result = 0;
    std::vector<int> retyped;
    const std::string type = analogType ? textOf(*analogType) : std::string();
    if (analogType) {
        std::lock_guard<std::mutex> lock(settingsMutex);
        retyped = inputSettings.differing(targets, &InputSetting::analog_type, type);
        if (!storeAnalogTypes(retyped, type)) {
            result = kNotStored;
            retyped.clear();
        }
    }
    for (const int input : targets) {
        const int gain = storedGain(input);
        for (int step = kFadeTopDb; step > kFadeBottomDb; step -= kFadeStepDb) {
            if (step < gain) {
                outputHandle->SetInputGain(input, static_cast<float>(step));
                Clock::sleepMs(kFadeStepMs);
            }
        }
        outputHandle->SetInputMute(input, 1);
        if (std::find(retyped.begin(), retyped.end(), input) != retyped.end()) {
            std::lock_guard<std::mutex> lock(settingsMutex);
            applyAnalogType(input, type, true);
        }
        if (cycle && SetInputPhantomPower(input, textOf(*phantomPower), 0) == kNotStored)
            result = kNotStored;
    }
    // A phantom supply takes its time to settle before the input is heard again.
    Clock::sleepMs(cycle ? kPhantomSettleMs : kFadePauseMs);
    for (const int input : targets) {
        const int gain = storedGain(input);
        outputHandle->SetInputMute(input, 0);
        for (int step = kFadeBottomDb + 1; step <= kFadeTopDb + 1; step += kFadeStepDb) {
            if (gain < step) {
                SetInputGain(input, static_cast<float>(gain), 0);
                break;
            }
            SetInputGain(input, static_cast<float>(step - 1), 0);
            Clock::sleepMs(kFadeStepMs);
        }
    }
    if (cycle)
        endInputMuteCycle();
    else
        links.amp->setAmpMute(0);
    return result;
}

void SystemControl::beginInputMuteCycle() {
    links.amp->muteoutput(1);
    if (OutputHandle* dsp = readyDsp()) {
        for (const int output : kLineOutputs)
            dsp->SetOutputMute(output, 1);
    }
    // A phantom supply switching makes the ADCs see clipping that is none.
    links.inputStage->SetClipDetectEnable(false);
    links.amp->setAmpOutputMute(1);
    Clock::sleepMs(kPathCloseMs);
    links.amp->setAmpMute(1);
    if (readyDsp() && inputHandle)
        inputHandle->MuteInputStage();
    Clock::sleepMs(kStageSettleMs);
}

void SystemControl::endInputMuteCycle() {
    if (readyDsp() && inputHandle)
        inputHandle->UnmuteInputStage();
    links.amp->setAmpMute(0);
    Clock::sleepMs(kStageSettleMs);
    // The trigger's whole-device mute keeps the amplifier's paths closed.
    if (!outputSettings.deviceMute) {
        links.amp->setAmpOutputMute(0);
        links.amp->muteoutput(0);
    }
    if (readyDsp()) {
        for (const int output : kLineOutputs) {
            if (wordOf<MuteState>(outputSettings.output(output).atte_mute) == MuteState::Unmute)
                SetOtherOutputMute(output, 0);
        }
    }
}

int SystemControl::SaveInputSettings(int input) {
    if (!InputSettings::valid(input))
        return 0;
    std::lock_guard<std::mutex> lock(settingsMutex);
    const RecordTable<InputSetting>& table = recordTable<InputSetting>();
    std::vector<const SettingField<InputSetting>*> fields = {
        table.find(&InputSetting::input_gain), table.find(&InputSetting::input_threshold)};
    if (InputSettings::analog(input)) {
        fields.push_back(table.find(&InputSetting::input_mode));
        fields.push_back(table.find(&InputSetting::analog_type));
    }
    return Sqlite3Base::GetInstance().updateFields(inputSettings.get(input), fields, input)
               ? 0
               : kNotStored;
}

InputSetting SystemControl::GetInputSetting(int input) {
    return inputSettings.get(input);
}

std::vector<InputSetting> SystemControl::GetInputSettings() {
    return inputSettings.all();
}

bool SystemControl::InputPairStereo(int input) {
    return inputSettings.pairStereo(input);
}

void SystemControl::SetInputChanging(bool changing) {
    inputSettings.setChanging(changing);
}

bool SystemControl::IsInputChanging() const {
    return inputSettings.changing();
}

void SystemControl::reapplyStereoDucking() {
    if (!ducking)
        return;
    for (int input = 0; input < kInputCount; ++input) {
        std::lock_guard<std::mutex> lock(ducking->mutex);
        if (wordOf<ChannelMode>(inputSettings.get(input).input_mode) != ChannelMode::Stereo)
            continue;
        const DuckingSetting stored = duckingSettings.get(input);
        for (const DuckingSettings::Parameter& parameter : DuckingSettings::parameters()) {
            int value = 0;
            if (parseLeadingInt(parameter.field->access.get(stored), value))
                setDuckingParameterLocked(input, parameter.field->column, value, 0);
        }
    }
}

int32_t SystemControl::GetSignalDetectThreshold() {
    const std::string level = systemSettings.field(&SystemSetting::audio_signal_detect_level);
    float dB = kDetectLevels[0].dB;
    for (const DetectLevel& known : kDetectLevels) {
        if (level == known.level)
            dB = known.dB;
    }
    return OutputHandle::DbToLinear(dB);
}
