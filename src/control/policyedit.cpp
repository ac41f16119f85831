#include "control/policyedit.h"

#include "control/standbypolicy.h"
#include "control/systemsettings.h"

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

PolicyEdit& PolicyEdit::set(std::string StandbyApiSetting::*field, const std::string& value) {
    change_.set(api_, field, value);
    return *this;
}

bool PolicyEdit::networkStandby(const std::string& value) {
    if (nextStandby_.network_standby == value)
        return false;
    const bool enable = value == "enabled";
    const bool triggerOff =
        enable && SystemSettings::triggerArmedFor(nextSystem_, "low_power_standby");
    set(&StandbyApiSetting::stbymode, enable ? "Net" : "Off");
    if (enable)
        set(&StandbySetting::low_power_standby, "disabled");
    if (triggerOff)
        set(&SystemSetting::trigger, "off");
    const std::string time = nextStandby_.network_standby_time;
    set(&StandbySetting::network_standby, value)
        .set(&StandbySetting::audio_signal_detect, "disabled")
        .set(&SystemSetting::autostandby, value)
        .set(&SystemSetting::autostandby_time, time);
    return true;
}

bool PolicyEdit::lowPowerStandby(const std::string& value) {
    if (nextStandby_.low_power_standby == value)
        return false;
    const bool enable = value == "enabled";
    const std::string time = nextStandby_.low_power_standby_time;
    set(&StandbyApiSetting::stbymode, enable ? "Eco" : "Off")
        .set(&StandbySetting::low_power_standby, value)
        .set(&SystemSetting::autostandby, value)
        .set(&SystemSetting::autostandby_time, time)
        .set(&SystemSetting::trigger, enable ? "on" : "off");
    if (enable) {
        set(&StandbySetting::network_standby, "disabled")
            .set(&StandbySetting::audio_signal_detect, "disabled")
            .set(&SystemSetting::trigger_operation, "low_power_standby");
    }
    return true;
}

void PolicyEdit::triggerOperation(const std::string& operation) {
    const std::string old = nextSystem_.trigger_operation;
    set(&SystemSetting::trigger_operation, operation);
    if (old == "low_power_standby") {
        set(&StandbySetting::low_power_standby, "disabled");
        set(&SystemSetting::autostandby, "disabled");
    }
    if (operation == "low_power_standby")
        lowPowerTrigger();
    followMode();
}

void PolicyEdit::trigger(const std::string& value) {
    set(&SystemSetting::trigger, value);
    if (value == "on" && nextSystem_.trigger_operation == "low_power_standby") {
        lowPowerTrigger();
    } else if (value == "off") {
        set(&StandbySetting::low_power_standby, "disabled");
        if (nextStandby_.network_standby == "disabled")
            set(&SystemSetting::autostandby, "disabled");
    }
    followMode();
}

void PolicyEdit::audioSignalDetect(const std::string& value) {
    set(&StandbySetting::audio_signal_detect, value);
    if (value == "enabled" && SystemSettings::triggerArmedFor(nextSystem_, "low_power_standby"))
        set(&SystemSetting::trigger, "off");
}

void PolicyEdit::lowPowerTrigger() {
    set(&StandbySetting::low_power_standby, "enabled");
    set(&StandbySetting::network_standby, "disabled");
    set(&StandbySetting::audio_signal_detect, "disabled");
    set(&SystemSetting::autostandby, "enabled");
    set(&SystemSetting::autostandby_time, nextStandby_.low_power_standby_time);
}

void PolicyEdit::followMode() {
    set(&StandbyApiSetting::stbymode, StandbyPolicy::modeOf(nextStandby_));
}
