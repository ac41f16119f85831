#include "control/systemcontrol.h"

#include <mutex>

#include "control/duckingprocess.h"
#include "foundation/logging.h"
#include "foundation/settingtables.h"
#include "foundation/sqlite3base.h"
#include "foundation/textnumber.h"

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

// What "Ducking def" sets on every input.
struct DuckingDefault {
    std::string DuckingSetting::*field;
    const char* text;
};
const DuckingDefault kDuckingDefaults[] = {
    {&DuckingSetting::enabled, "disable"},   {&DuckingSetting::depth, "20"},
    {&DuckingSetting::threshold, "-30"},     {&DuckingSetting::attack_time, "100"},
    {&DuckingSetting::release_time, "1000"},
};

}  // namespace

int SystemControl::StartDuckingProcess() {
    return ducking ? ducking->start() : 0;
}

void SystemControl::SetInputDuckingGain(int input, float attenuation) {
    if (dspReady)
        outputHandle->SetDuckingGain(input, -attenuation);
}

int SystemControl::SetDuckingEnable(int input, int enable, int force) {
    if (!validDuckingInput(input) || !ducking)
        return 0;
    std::lock_guard<std::mutex> lock(ducking->mutex);
    return setDuckingEnableLocked(input, enable, force);
}

int SystemControl::setDuckingEnableLocked(int input, int enable, int force) {
    const int present = withRecords([&] { return duckings[input].enabled == "enable"; });
    if (enable == present && !force)
        return 0;
    const std::string text = enable > 0 ? "enable" : "disable";
    const std::vector<int> targets = inputSettings.pairTargets(input);
    StoredChange change;
    withRecords([&] {
        for (const int t : targets) {
            if (duckings[t].enabled != text || force)
                change.set(duckings, t, &DuckingSetting::enabled, text);
        }
    });
    // A forced call re-applies what the records hold: the process takes it even when the
    // database cannot store it again.
    if (!change.commit(recordsMutex) && !force)
        return kNotStored;
    ducking->anySource = withRecords([&] {
        int anySource = 0;
        for (const DuckingSetting& setting : duckings)
            anySource = anySource || setting.enabled == "enable";
        return anySource;
    });
    return 0;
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
    // The inputs the change reaches (a forced one those that already hold it too), in one
    // store.
    const std::vector<int> pair = inputSettings.pairTargets(input);
    std::vector<int> targets;
    StoredChange change;
    withRecords([&] {
        for (const int t : pair) {
            if (duckings[t].*field != text || force) {
                change.set(duckings, t, field, text);
                targets.push_back(t);
            }
        }
    });
    // A forced call re-applies what the records hold: the process takes it even when the
    // database cannot store it again.
    if (!change.commit(recordsMutex) && !force)
        return kNotStored;
    for (const int t : targets) {
        const bool microphone = inputSettings.get(t).analog_type == "microphone";
        // A raise converges on the new depth rather than stopping at the old one.
        ducking->active[t] = 0;
        if (field == &DuckingSetting::threshold)
            ducking->attackThresholds[t] = OutputHandle::DbToLinear(
                static_cast<float>(value) + (microphone ? kMicrophoneOffsetDb : 0));
    }
    return targets.empty() ? 0 : 1;
}

int SystemControl::SaveDuckingSettings(int input) {
    if (!validDuckingInput(input))
        return 0;
    std::lock_guard<std::mutex> lock(settingsMutex);
    std::vector<const SettingField<DuckingSetting>*> fields;
    for (const auto& field : recordTable<DuckingSetting>().fields)
        fields.push_back(&field);
    return saveSettings(duckings, input, fields) ? 0 : kNotStored;
}

int SystemControl::SetDuckingDefault() {
    if (!ducking)
        return 0;
    std::lock_guard<std::mutex> lock(ducking->mutex);
    // Every input's defaults in one store; the forced setters then find them stored and only
    // bring the ducking process in step.
    StoredChange change;
    withRecords([&] {
        for (int i = 0; i < kInputs; ++i) {
            for (const auto& value : kDuckingDefaults) {
                if (duckings[i].*value.field != value.text)
                    change.set(duckings, i, value.field, value.text);
            }
        }
    });
    if (!change.commit(recordsMutex))
        return kNotStored;
    for (int i = 0; i < kInputs; ++i) {
        setDuckingEnableLocked(i, 0, 1);
        for (const auto& value : kDuckingDefaults) {
            int number = 0;
            if (value.field != &DuckingSetting::enabled && parseLeadingInt(value.text, number))
                setDuckingParameterLocked(
                    i, recordTable<DuckingSetting>().find(value.field)->column, number, 1);
        }
    }
    return 0;
}

int SystemControl::GetInputSignalState(unsigned input) {
    return ducking ? ducking->GetSignalState(input) : 0;
}

void SystemControl::ClearInputSignalState(unsigned input) {
    if (ducking)
        ducking->ClearSignalState(input);
}
