/*
 * Builds one change of the standby policy out of steps, keeping the pending writes beside copies
 * of the system and standby rows as they will read afterwards. The set overloads for those two
 * rows feed both, so a later step tests what an earlier one has just put there rather than what is
 * stored. The steps keep the two standby modes, signal detection, the trigger and the countdown
 * consistent with one another. followMode derives the text commands' mode from the standby copy
 * and therefore runs last.
 */
#include "control/policyedit.h"

#include <optional>

#include "control/standbypolicy.h"
#include "control/systemsettings.h"

// Copying before_ instead of reading the row twice makes both start from the same values; before_
// must stay declared ahead of nextSystem_ for this.
PolicyEdit::PolicyEdit(Guarded<SystemSetting>& system, Guarded<StandbySetting>& standby,
                       Guarded<StandbyApiSetting>& api)
    : system_(system),
      standby_(standby),
      api_(api),
      before_(system.get()),
      nextSystem_(before_),
      nextStandby_(standby.get()) {}

PolicyEdit& PolicyEdit::set(std::string SystemSetting::*field, const std::string& value) {
    nextSystem_.*field = value;
    change_.set(system_, field, value);
    return *this;
}

PolicyEdit& PolicyEdit::set(std::string StandbySetting::*field, const std::string& value) {
    nextStandby_.*field = value;
    change_.set(standby_, field, value);
    return *this;
}

// No step reads this row back, so it has no copy to update.
PolicyEdit& PolicyEdit::set(std::string StandbyApiSetting::*field, const std::string& value) {
    change_.set(api_, field, value);
    return *this;
}

bool PolicyEdit::networkStandby(Switch value) {
    // A stored text that is neither word equals neither value, so both enabling and disabling go
    // through.
    if (wordOf<Switch>(nextStandby_.network_standby) == value)
        return false;
    const bool enable = value == Switch::Enabled;
    // A trigger armed for low-power standby belongs to the mode being left; disabling leaves the
    // trigger alone.
    const bool triggerOff =
        enable && SystemSettings::triggerArmedFor(nextSystem_, TriggerOperation::LowPowerStandby);
    set(&StandbyApiSetting::stbymode, textOf(enable ? StandbyMode::Net : StandbyMode::Off));
    if (enable)
        set(&StandbySetting::low_power_standby, textOf(Switch::Disabled));
    if (triggerOff)
        set(&SystemSetting::trigger, textOf(OnOff::Off));
    // The countdown runs on autostandby_time alone, so this mode's minutes replace it: "20" here
    // makes that field "20", on disabling too.
    const std::string time = nextStandby_.network_standby_time;
    set(&StandbySetting::network_standby, textOf(value))
        .set(&StandbySetting::audio_signal_detect, textOf(Switch::Disabled))
        .set(&SystemSetting::autostandby, textOf(value))
        .set(&SystemSetting::autostandby_time, time);
    return true;
}

bool PolicyEdit::lowPowerStandby(Switch value) {
    if (wordOf<Switch>(nextStandby_.low_power_standby) == value)
        return false;
    const bool enable = value == Switch::Enabled;
    const std::string time = nextStandby_.low_power_standby_time;
    set(&StandbyApiSetting::stbymode, textOf(enable ? StandbyMode::Eco : StandbyMode::Off))
        .set(&StandbySetting::low_power_standby, textOf(value))
        .set(&SystemSetting::autostandby, textOf(value))
        .set(&SystemSetting::autostandby_time, time)
        .set(&SystemSetting::trigger, textOf(enable ? OnOff::On : OnOff::Off));
    // Only enabling clears the rival mode and signal detection; disabling leaves them and the
    // trigger's operation as they were.
    if (enable) {
        set(&StandbySetting::network_standby, textOf(Switch::Disabled))
            .set(&StandbySetting::audio_signal_detect, textOf(Switch::Disabled))
            .set(&SystemSetting::trigger_operation, textOf(TriggerOperation::LowPowerStandby));
    }
    return true;
}

void PolicyEdit::triggerOperation(TriggerOperation operation) {
    // Read before the next line overwrites it, or leaving low-power standby would go unnoticed.
    const std::optional<TriggerOperation> old =
        wordOf<TriggerOperation>(nextSystem_.trigger_operation);
    set(&SystemSetting::trigger_operation, textOf(operation));
    if (old == TriggerOperation::LowPowerStandby) {
        set(&StandbySetting::low_power_standby, textOf(Switch::Disabled));
        set(&SystemSetting::autostandby, textOf(Switch::Disabled));
    }
    if (operation == TriggerOperation::LowPowerStandby)
        lowPowerTrigger();
    followMode();
}

void PolicyEdit::trigger(const std::string& value) {
    set(&SystemSetting::trigger, value);
    const std::optional<OnOff> on = wordOf<OnOff>(value);
    if (on == OnOff::On && wordOf<TriggerOperation>(nextSystem_.trigger_operation) ==
                               TriggerOperation::LowPowerStandby) {
        lowPowerTrigger();
    } else if (on == OnOff::Off) {
        set(&StandbySetting::low_power_standby, textOf(Switch::Disabled));
        // Network standby shares the countdown, so auto standby ends only when that mode is off.
        if (wordOf<Switch>(nextStandby_.network_standby) == Switch::Disabled)
            set(&SystemSetting::autostandby, textOf(Switch::Disabled));
    }
    followMode();
}

void PolicyEdit::audioSignalDetect(const std::string& value) {
    set(&StandbySetting::audio_signal_detect, value);
    // Signal detection and a low-power trigger exclude each other; lowPowerTrigger clears the
    // other side.
    if (wordOf<Switch>(value) == Switch::Enabled &&
        SystemSettings::triggerArmedFor(nextSystem_, TriggerOperation::LowPowerStandby))
        set(&SystemSetting::trigger, textOf(OnOff::Off));
}

void PolicyEdit::lowPowerTrigger() {
    set(&StandbySetting::low_power_standby, textOf(Switch::Enabled));
    set(&StandbySetting::network_standby, textOf(Switch::Disabled));
    set(&StandbySetting::audio_signal_detect, textOf(Switch::Disabled));
    set(&SystemSetting::autostandby, textOf(Switch::Enabled));
    set(&SystemSetting::autostandby_time, nextStandby_.low_power_standby_time);
}

void PolicyEdit::followMode() {
    set(&StandbyApiSetting::stbymode, StandbyPolicy::modeOf(nextStandby_));
}
