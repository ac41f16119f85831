#include "control/systemcontrol.h"

#include <mutex>

#include "control/duckingprocess.h"
#include "foundation/logging.h"
#include "foundation/settingtables.h"
#include "foundation/settingwords.h"
#include "foundation/textnumber.h"

int SystemControl::StartDuckingProcess() {
    return ducking ? ducking->start() : 0;
}

void SystemControl::SetInputDuckingGain(int input, float attenuation) {
    if (dspReady)
        outputHandle->SetDuckingGain(input, -attenuation);
}

std::vector<DuckingSetting> SystemControl::GetDuckingSettings() {
    return duckingSettings.get();
}

DuckingSetting SystemControl::GetDuckingSetting(int input) {
    return duckingSettings.get(input);
}

int SystemControl::SetDuckingEnable(int input, int enable, int force) {
    if (!DuckingSettings::validInput(input) || !ducking)
        return 0;
    std::lock_guard<std::mutex> lock(ducking->mutex);
    return setDuckingEnableLocked(input, enable, force);
}

int SystemControl::setDuckingEnableLocked(int input, int enable, int force) {
    const int present =
        wordOf<FilterSwitch>(duckingSettings.get(input).enabled) == FilterSwitch::Enable;
    if (enable == present && !force)
        return 0;
    StoredChange change;
    duckingSettings.change(change, inputSettings.pairTargets(input), &DuckingSetting::enabled,
                           enable > 0 ? "enable" : "disable", force);
    // A forced call re-applies what the records hold: the process takes it even when the
    // database cannot store it again.
    if (!change.commit() && !force)
        return kNotStored;
    ducking->SetAnySource(duckingSettings.anySource());
    return 0;
}

int SystemControl::SetDuckingParameter(int input, const std::string& name, int value, int force) {
    if (!DuckingSettings::validInput(input) || !DuckingSettings::parameter(name) || !ducking)
        return 0;
    std::lock_guard<std::mutex> lock(ducking->mutex);
    return setDuckingParameterLocked(input, name, value, force);
}

int SystemControl::setDuckingParameterLocked(int input, const std::string& name, int value,
                                             int force) {
    const DuckingSettings::Parameter* parameter = DuckingSettings::parameter(name);
    if (!parameter)
        return 0;
    // The range a restored configuration is held to as well: a negative depth would boost.
    if (!parameter->field->rule.allows(value)) {
        LOG_ERROR("ducking %s %d of input %d refused: out of range", name.c_str(), value,
                  input + 1);
        return 0;
    }
    // The inputs the change reaches (a forced one those that already hold it too), in one
    // store.
    StoredChange change;
    const std::vector<int> targets =
        duckingSettings.change(change, inputSettings.pairTargets(input),
                               parameter->field->access.text(), std::to_string(value), force);
    // A forced call re-applies what the records hold: the process takes it even when the
    // database cannot store it again.
    if (!change.commit() && !force)
        return kNotStored;
    for (const int t : targets) {
        ducking->RestartRaise(t);
        if (parameter->reach) {
            const bool microphone =
                wordOf<AnalogType>(inputSettings.get(t).analog_type) == AnalogType::Microphone;
            parameter->reach({*ducking, t, value, microphone});
        }
    }
    return targets.empty() ? 0 : 1;
}

int SystemControl::SetDuckingDefault() {
    if (!ducking)
        return 0;
    std::lock_guard<std::mutex> lock(ducking->mutex);
    // Every input's defaults in one store; the forced setters then find them stored and only
    // bring the ducking process in step.
    StoredChange change;
    duckingSettings.changeToDefaults(change);
    if (!change.commit())
        return kNotStored;
    for (int i = 0; i < DuckingSettings::kInputs; ++i) {
        setDuckingEnableLocked(i, 0, 1);
        for (const DuckingSettings::Parameter& parameter : DuckingSettings::parameters()) {
            int number = 0;
            if (parseLeadingInt(parameter.field->defaultText.at(i), number))
                setDuckingParameterLocked(i, parameter.field->column, number, 1);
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
