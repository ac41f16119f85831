#include "control/systemcontrol.h"

#include <mutex>

#include "control/duckingprocess.h"
#include "foundation/logging.h"
#include "foundation/settingtables.h"
#include "foundation/sqlite3base.h"

namespace {

constexpr int kInputs = DuckingProcess::kInputs;
// A microphone input's level sits 14 dB above a line input's for the same sound.
constexpr int kMicrophoneOffsetDb = 14;

bool validDuckingInput(int input) {
    return input >= 0 && input < kInputs;
}

// The ducking parameters the setters take by their column's name.
constexpr std::string DuckingSetting::*kParameters[] = {
    &DuckingSetting::depth, &DuckingSetting::threshold, &DuckingSetting::attack_time,
    &DuckingSetting::release_time};

// The field of a parameter's column; null for another name.
const SettingField<DuckingSetting>* duckingField(const std::string& name) {
    for (const auto member : kParameters) {
        const SettingField<DuckingSetting>* field = recordTable<DuckingSetting>().find(member);
        if (name == field->column)
            return field;
    }
    return nullptr;
}

}  // namespace

int SystemControl::StartDuckingProcess() {
    return ducking ? ducking->start() : 0;
}

void SystemControl::SetInputDuckingGain(int input, float attenuation) {
    if (dspReady)
        outputHandle->SetDuckingGain(input, -attenuation);
}

void SystemControl::SetDuckingEnable(int input, int enable, int force) {
    if (!validDuckingInput(input) || !ducking)
        return;
    std::lock_guard<std::mutex> lock(ducking->mutex);
    setDuckingEnableLocked(input, enable, force);
}

void SystemControl::setDuckingEnableLocked(int input, int enable, int force) {
    const int present = withRecords([&] { return duckings[input].enabled == "enable"; });
    if (enable == present && !force)
        return;
    const std::string text = enable > 0 ? "enable" : "disable";
    const int first = input & ~1;
    std::vector<int> targets;
    int anySource = 0;
    withRecords([&] {
        if (inputs[first].input_mode == "stereo")
            targets = {first, first + 1};
        else
            targets = {input};
        for (const int t : targets)
            duckings[t].enabled = text;
        for (const DuckingSetting& setting : duckings)
            anySource = anySource || setting.enabled == "enable";
    });
    for (const int t : targets)
        Sqlite3Base::GetInstance().updateField(&DuckingSetting::enabled, t, text);
    ducking->anySource = anySource;
}

int SystemControl::SetDuckingDepth(int input, int value, int force) {
    return SetDuckingParameter(input, "depth", value, force);
}

int SystemControl::SetDuckingThreshold(int input, int value, int force) {
    return SetDuckingParameter(input, "threshold", value, force);
}

int SystemControl::SetDuckingAttackTime(int input, int value, int force) {
    return SetDuckingParameter(input, "attack_time", value, force);
}

int SystemControl::SetDuckingReleaseTime(int input, int value, int force) {
    return SetDuckingParameter(input, "release_time", value, force);
}

int SystemControl::SetDuckingParameter(int input, const std::string& name, int value, int force) {
    if (!validDuckingInput(input) || !duckingField(name) || !ducking)
        return 0;
    std::lock_guard<std::mutex> lock(ducking->mutex);
    return setDuckingParameterLocked(input, name, value, force);
}

int SystemControl::setDuckingParameterLocked(int input, const std::string& name, int value,
                                             int force) {
    const SettingField<DuckingSetting>* parameter = duckingField(name);
    if (!parameter)
        return 0;
    // The range a restored configuration is held to as well: a negative depth would boost.
    if (!parameter->rule.allows(value)) {
        LOG_ERROR("ducking %s %d of input %d refused: out of range", name.c_str(), value,
                  input + 1);
        return 0;
    }
    std::string DuckingSetting::*field = parameter->access.text();
    const std::string text = std::to_string(value);
    const int first = input & ~1;
    int result = 0;
    const bool stereo = withRecords([&] { return inputs[first].input_mode == "stereo"; });
    for (const int t : stereo ? std::vector<int>{first, first + 1} : std::vector<int>{input}) {
        bool microphone = false;
        const bool changed = withRecords([&] {
            if (duckings[t].*field == text && !force)
                return false;
            duckings[t].*field = text;
            microphone = inputs[t].analog_type == "microphone";
            return true;
        });
        if (!changed)
            continue;
        Sqlite3Base::GetInstance().updateField(field, t, text);
        // A raise converges on the new depth rather than stopping at the old one.
        ducking->active[t] = 0;
        if (field == &DuckingSetting::threshold)
            ducking->attackThresholds[t] = OutputHandle::DbToLinear(
                static_cast<float>(value) + (microphone ? kMicrophoneOffsetDb : 0));
        result = 1;
    }
    return result;
}

void SystemControl::SaveDuckingSettings(int input) {
    if (!validDuckingInput(input))
        return;
    std::lock_guard<std::mutex> lock(settingsMutex);
    std::vector<const SettingField<DuckingSetting>*> fields;
    for (const auto& field : recordTable<DuckingSetting>().fields)
        fields.push_back(&field);
    saveSettings(duckings, input, fields);
}

void SystemControl::SetDuckingDefault() {
    for (int i = 0; i < kInputs; ++i) {
        SetDuckingEnable(i, 0, 1);
        SetDuckingDepth(i, 20, 1);
        SetDuckingThreshold(i, -30, 1);
        SetDuckingAttackTime(i, 100, 1);
        SetDuckingReleaseTime(i, 1000, 1);
        SaveDuckingSettings(i);
    }
}

int SystemControl::GetInputSignalState(unsigned input) {
    return ducking ? ducking->GetSignalState(input) : 0;
}

void SystemControl::ClearInputSignalState(unsigned input) {
    if (ducking)
        ducking->ClearSignalState(input);
}
