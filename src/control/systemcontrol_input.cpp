#include "control/systemcontrol.h"

#include <iterator>
#include <mutex>

#include "control/constants.h"
#include "control/duckingprocess.h"
#include "control/settingtext.h"
#include "foundation/clock.h"
#include "foundation/logging.h"
#include "foundation/sqlite3base.h"
#include "foundation/textnumber.h"

namespace {

// What an analogue input type sets: the signal-detect threshold (by SetInputAnalogType and by
// UpdateInputAnalogType), the input-stage mode and the trim the DSP adds to the input gain.
struct AnalogType {
    const char* name;
    float threshold;
    float updateThreshold;
    int mode;
    float trim;
};
constexpr AnalogType kAnalogTypes[] = {
    {"microphone", -63.0f, -71.0f, 2, 5.0f},
    {"balance", -77.0f, -77.0f, 0, 0.0f},
    {"unbalance", -77.0f, -77.0f, 1, 11.0f},
};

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

// The signal-detect levels by audio_signal_detect_level; another text gives the first.
struct DetectLevel {
    const char* level;
    float dB;
};
constexpr DetectLevel kDetectLevels[] = {
    {"2", -70.5f}, {"3", -67.0f}, {"4", -64.5f}, {"5", -62.5f}, {"6", -60.9f}, {"7", -59.6f},
};

// Seconds an input's clip indication is held.
constexpr int kMinClipHoldSeconds = 1;
constexpr int kMaxClipHoldSeconds = 60;

bool validInput(int input) {
    return input >= 0 && input < kInputCount;
}

bool analogInput(int input) {
    return input >= 0 && input < kAnalogInputCount;
}

}  // namespace

int SystemControl::SetInputGain(int input, float dB, int) {
    if (!inRange(dB, kMinInputGainDb, kMaxInputGainDb) || !validInput(input))
        return 0;
    std::lock_guard<std::mutex> lock(settingsMutex);
    return setInputGainLocked(input, dB);
}

int SystemControl::setInputGainLocked(int input, float dB) {
    const std::string text = decimalText(dB);
    const int first = input & ~1;
    const std::vector<int> targets =
        withRecords([&] { return inputs[first].input_mode == "stereo"; })
            ? std::vector<int>{first, first + 1}
            : std::vector<int>{input};
    // An input that holds the same number keeps its text: the re-apply at power-on stores nothing.
    StoredChange change;
    for (const int t : targets) {
        float present = 0;
        if (!parseDecimal(withRecords([&] { return inputs[t].input_gain; }), present) ||
            present != dB)
            change.set(inputs, t, &InputSetting::input_gain, text);
    }
    if (!change.commit(recordsMutex))
        return kNotStored;
    if (OutputHandle* dsp = readyDsp()) {
        for (const int t : targets)
            dsp->SetInputGain(t, dB);
    }
    return 1;
}

int SystemControl::SetInputMute(int input, int mute) {
    return SetInputMute(std::vector<int>{input}, mute);
}

int SystemControl::SetInputMute(const std::vector<int>& targets, int mute) {
    for (const int input : targets) {
        if (!validInput(input))
            return 0;
    }
    std::lock_guard<std::mutex> lock(settingsMutex);
    return setInputMuteLocked(targets, mute);
}

int SystemControl::setInputMuteLocked(const std::vector<int>& targets, int mute) {
    const std::string text = mute ? "on" : "off";
    StoredChange change;
    for (const int input : targets) {
        if (withRecords([&] { return inputs[input].mute != text; }))
            change.set(inputs, input, &InputSetting::mute, text);
    }
    if (!change.commit(recordsMutex))
        return kNotStored;
    if (OutputHandle* dsp = readyDsp()) {
        for (const int input : targets)
            dsp->SetInputMute(input, mute);
    }
    return 0;
}

int SystemControl::SetInputPhantomPower(int input, const std::string& power, int force) {
    if (!analogInput(input))
        return -1;
    std::lock_guard<std::mutex> lock(settingsMutex);
    const bool same = withRecords([&] { return inputs[input].phantom_power == power; });
    if (same && !force)
        return 0;
    if (!same && !storeSetting(inputs, input, &InputSetting::phantom_power, power))
        return kNotStored;
    links.inputStage->SetAmpPhantomPower(input, power == "on" ? 1 : 0);
    LOG_DEBUG("Set Input%d Phantom Power: %s", input + 1, power.c_str());
    return 0;
}

int SystemControl::SetInputThreshold(int input, float dB, int force) {
    if (!validInput(input))
        return 0;
    const std::string text = decimalText(dB);
    const bool unchanged = withRecords([&] {
        if (inputs[input].input_threshold == text && !force)
            return true;
        inputs[input].input_threshold = text;
        return false;
    });
    if (unchanged)
        return 1;
    if (ducking)
        ducking->SetDetectThreshold(input, OutputHandle::DbToLinear(dB));
    LOG_DEBUG("Set Input[%d] Detect Threshold: %.0f dB", input + 1, dB);
    return 1;
}

int SystemControl::SetAnalogInputMode(int input, const std::string& mode, int force) {
    if ((mode != "stereo" && mode != "mono") || !validInput(input))
        return 0;
    {
        std::lock_guard<std::mutex> lock(settingsMutex);
        const int result = setAnalogInputModeLocked(input, mode, force);
        if (result != 1)
            return result;
    }
    // The ducking setters take the ducking process's lock, never with settingsMutex.
    reapplyStereoDucking();
    return 1;
}

int SystemControl::setAnalogInputModeLocked(int input, const std::string& mode, int force) {
    const int first = input & ~1;
    const int second = first + 1;
    if (withRecords([&] { return inputs[input].input_mode == mode; }) && !force)
        return 0;
    // A forced re-apply of the stored mode stores nothing.
    StoredChange change;
    for (const int t : {first, second}) {
        if (withRecords([&] { return inputs[t].input_mode != mode; }))
            change.set(inputs, t, &InputSetting::input_mode, mode);
    }
    if (!change.commit(recordsMutex))
        return kNotStored;
    const bool stereo = mode == "stereo";
    LOG_DEBUG(stereo ? "Input%d/%d to stereo mode" : "Input%d/%d to mono mode", first, second);
    if (OutputHandle* dsp = readyDsp()) {
        dsp->SetStereoMode(first, stereo ? 1 : 0);
        dsp->SetStereoMode(second, stereo ? 1 : 0);
    }
    return 1;
}

int SystemControl::SetInputAnalogType(int input, const std::string& type, int force) {
    if (!analogInput(input))
        return 0;
    std::lock_guard<std::mutex> lock(settingsMutex);
    return setInputAnalogTypeLocked(input, type, force, false);
}

int SystemControl::UpdateInputAnalogType(int input, const std::string& type) {
    if (!analogInput(input))
        return 0;
    std::lock_guard<std::mutex> lock(settingsMutex);
    return setInputAnalogTypeLocked(input, type, 0, true);
}

int SystemControl::setInputAnalogTypeLocked(int input, const std::string& type, int force,
                                            bool update) {
    const bool same = withRecords([&] { return inputs[input].analog_type == type; });
    if (same && !force)
        return 0;
    if (!same && !storeSetting(inputs, input, &InputSetting::analog_type, type))
        return kNotStored;
    OutputHandle* dsp = readyDsp();
    if (!dsp)
        return 0;
    const AnalogType* settings = nullptr;
    for (const AnalogType& known : kAnalogTypes) {
        if (type == known.name)
            settings = &known;
    }
    if (!settings)
        return 0;
    SetInputThreshold(input, update ? settings->updateThreshold : settings->threshold, 1);
    inputHandle->AnalogInputModeSet(input, settings->mode);
    dsp->SetInputTrim(input, settings->trim);
    if (update)
        return 1;
    // The gain again, now with the new trim.
    float gain = 0;
    if (!parseDecimal(withRecords([&] { return inputs[input].input_gain; }), gain))
        return 0;
    dsp->SetInputGain(input, gain);
    return 1;
}

int SystemControl::SwitchInputAnalogType(const std::vector<int>& numbers, const std::string& type) {
    return SwitchInputStage(numbers, type, "");
}

int SystemControl::SwitchInputStage(const std::vector<int>& numbers, const std::string& type,
                                    const std::string& phantom) {
    // The inputs counted from 0; only those with an analogue stage.
    std::vector<int> targets;
    for (const int number : numbers) {
        if (analogInput(number - 1))
            targets.push_back(number - 1);
    }
    const auto storedGain = [this](int input) {
        int gain = 0;
        parseLeadingInt(withRecords([&] { return inputs[input].input_gain; }), gain);
        return gain;
    };

    // The amplifier stays off and the mute LED lit for the whole change.
    const bool cycle = !phantom.empty();
    if (cycle)
        beginInputMuteCycle();
    else
        links.amp->setAmpMute(1);
    // The fade runs its course whatever is stored, so the inputs are heard again.
    int result = 0;
    for (const int input : targets) {
        const int gain = storedGain(input);
        for (int step = kFadeTopDb; step > kFadeBottomDb; step -= kFadeStepDb) {
            if (step < gain) {
                outputHandle->SetInputGain(input, static_cast<float>(step));
                Clock::sleepMs(kFadeStepMs);
            }
        }
        outputHandle->SetInputMute(input, 1);
        if (!type.empty() && UpdateInputAnalogType(input, type) == kNotStored)
            result = kNotStored;
        if (!phantom.empty() && SetInputPhantomPower(input, phantom, 0) == kNotStored)
            result = kNotStored;
    }
    // A phantom supply takes its time to settle before the input is heard again.
    Clock::sleepMs(phantom.empty() ? kFadePauseMs : kPhantomSettleMs);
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
    if (!deviceMute) {
        links.amp->setAmpOutputMute(0);
        links.amp->muteoutput(0);
    }
    if (readyDsp()) {
        for (const int output : kLineOutputs) {
            if (withRecords([&] { return outputs[output].atte_mute == "unmute"; }))
                SetOtherOutputMute(output, 0);
        }
    }
}

int SystemControl::SaveInputSettings(int input) {
    if (!validInput(input))
        return 0;
    std::lock_guard<std::mutex> lock(settingsMutex);
    const RecordTable<InputSetting>& table = recordTable<InputSetting>();
    std::vector<const SettingField<InputSetting>*> fields = {
        table.find(&InputSetting::input_gain), table.find(&InputSetting::input_threshold)};
    if (analogInput(input)) {
        fields.push_back(table.find(&InputSetting::input_mode));
        fields.push_back(table.find(&InputSetting::analog_type));
    }
    return saveSettings(inputs, input, fields) ? 0 : kNotStored;
}

void SystemControl::reapplyStereoDucking() {
    if (!ducking)
        return;
    static const char* const kColumns[] = {"depth", "threshold", "attack_time", "release_time"};
    for (int input = 0; input < kInputCount; ++input) {
        DuckingSetting stored;
        int changed = 0;
        {
            std::lock_guard<std::mutex> lock(ducking->mutex);
            const bool stereo = withRecords([&] {
                stored = duckings[input];
                return inputs[input].input_mode == "stereo";
            });
            if (!stereo)
                continue;
            const std::string* texts[] = {&stored.depth, &stored.threshold, &stored.attack_time,
                                          &stored.release_time};
            for (size_t k = 0; k < std::size(kColumns); ++k) {
                int value = 0;
                if (parseLeadingInt(*texts[k], value))
                    changed |= setDuckingParameterLocked(input, kColumns[k], value, 0);
            }
        }
        if (changed)
            SaveDuckingSettings(input);
    }
}

int SystemControl::SetClipHoldTime(int seconds) {
    if (seconds < kMinClipHoldSeconds || seconds > kMaxClipHoldSeconds)
        return -1;
    if (!Sqlite3Base::GetInstance().updateConfigValue("clip_hold_time", std::to_string(seconds)))
        return kNotStored;
    withRecords([&] { config.clip_hold_time = seconds; });
    return 0;
}

int32_t SystemControl::GetSignalDetectThreshold() {
    const std::string level = withRecords([this] { return system.audio_signal_detect_level; });
    float dB = kDetectLevels[0].dB;
    for (const DetectLevel& known : kDetectLevels) {
        if (level == known.level)
            dB = known.dB;
    }
    return OutputHandle::DbToLinear(dB);
}
