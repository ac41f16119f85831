#include "hardware/hardwarecontrol2d.h"

#include "control/ledslots.h"
#include "control/powerrequest.h"
#include "control/settingtext.h"
#include "control/systemcontrol.h"
#include "foundation/logging.h"
#include "foundation/settingtables.h"
#include "foundation/textnumber.h"
#include "foundation/tools.h"
#include "hardware/eventprocess.h"
#include "hardware/leds/currentled.h"
#include "hardware/powerhandle.h"

// The trigger and auto-standby policy.

namespace {

constexpr int kSecondsPerMinute = 60;

bool noInputSignal() {
    return Tools::ReadInputDetectKeys() < 1;
}

}  // namespace

void HardwareControl2D::StartAutoStandbyTimer() {
    const std::string enabled = SystemControl::getInstance().GetSystemSetting().autostandby;
    if (enabled == "disabled")
        return;
    // Off, the unit has nothing to go to standby from: a countdown armed then would put a unit
    // in network standby into low-power standby.
    if (!IsPowerOn())
        return;
    SetAutoStandbyArmed(true);
}

void HardwareControl2D::StopAutoStandbyTimer() {
    SetAutoStandbyArmed(false);
}

void HardwareControl2D::SetAutoStandbyArmed(bool armed) {
    const std::string minutesText =
        SystemControl::getInstance().GetSystemSetting().autostandby_time;
    // A time that is not a number counts as a new device's (logged).
    float fallback = 0;
    parseDecimal(recordTable<SystemSetting>().defaultRecord(0).autostandby_time, fallback);
    StoredNumbers numbers;
    const float minutes = numbers.decimal(minutesText, fallback, "autostandby_time");
    if (!numbers.ok())
        LOG_ERROR("auto standby: not a number: %s", numbers.errors().c_str());
    mEventProcess->SetEvent(EventProcess::kAutoStandbyEvent, armed ? 1 : 0);
    mEventProcess->SetAutoStandbySeconds(static_cast<int>(minutes * kSecondsPerMinute));
}

void HardwareControl2D::sleeptimeup() {
    SystemControl& hub = SystemControl::getInstance();
    const std::string autostandby = hub.GetSystemSetting().autostandby;
    const StandbySetting standby = hub.GetStandbySetting();
    const std::string& signalSense = standby.audio_signal_detect;
    const std::string& networkStandby = standby.network_standby;
    const std::string& lowPowerStandby = standby.low_power_standby;
    if (autostandby == "disabled") {
        LOG_DEBUG("auto standby disabled");
        return;
    }
    LOG_DEBUG("*************************SLEEP TIME OUT: %s", signalSense.c_str());
    if (inputstat == 1) {
        LOG_DEBUG("inputstat == 1");
        return;
    }
    LOG_INFO("sleep time up");
    LOG_DEBUG("sleep time up");
    if (networkStandby == "enabled") {
        LOG_DEBUG("start network standby");
        LOG_INFO("will to enter the network standby, sendEvent(0)");
        postPowerRequest(PowerRequest::kNetworkStandby);
    } else if (lowPowerStandby == "enabled") {
        LOG_DEBUG("start deep sleep");
        LOG_INFO("will to enter the low power standby, sendEvent(2)");
        postPowerRequest(PowerRequest::kLowPowerStandby);
    }
}

void HardwareControl2D::UpdateInputStat(int signal) {
    inputstat = signal != 0 ? 1 : 0;
    SystemControl& hub = SystemControl::getInstance();
    if (hub.TriggerStandbyActive())
        return;
    if (signal == 1) {
        // Called on every pass of the ducking process: the setting is read only when it counts.
        if (!IsPowerOn() && hub.AudioSignalDetectEnabled()) {
            LOG_INFO("audio signal detect is enabled, will poweron");
            postPowerRequest(PowerRequest::kPowerOn);
        }
        StopAutoStandbyTimer();
    } else if (IsPowerOn()) {
        StartAutoStandbyTimer();
    }
}

void HardwareControl2D::configChanged(int kind, const std::string& value) {
    LOG_INFO("config changed configs: %d, value: %s", kind, value.c_str());
    SystemControl& hub = SystemControl::getInstance();
    const SystemSetting system = hub.GetSystemSetting();
    const std::string& trigger = system.trigger;
    const std::string& operation = system.trigger_operation;
    const std::string& autostandby = system.autostandby;
    const std::string& autostandbyTime = system.autostandby_time;
    if (kind == PolicyChange::kAutoStandby) {
        StopAutoStandbyTimer();
        if (autostandby == "enabled" && autostandbyTime != "0" && noInputSignal())
            StartAutoStandbyTimer();
        return;
    }
    if (kind != PolicyChange::kTrigger)
        return;

    StopAutoStandbyTimer();
    const bool standbyOperation =
        operation == "network_standby" || operation == "low_power_standby";
    if (trigger == "off") {
        if (noInputSignal())
            StartAutoStandbyTimer();
        if (standbyOperation && !IsPowerOn()) {
            LOG_INFO(
                "trigger is set to disabled, and operation is network or lowpower standby, will "
                "poweron");
            postPowerRequest(PowerRequest::kPowerOn);
        } else if (operation == "mute") {
            mDeviceMute = 0;
            hub.SetDeviceMute(0);
            setAmpOutputMute(0);
            LOG_INFO("trigger is set to disabled, and operation is mute, will unmute");
            CurrentLed::getInstance().SetLedState(kMuteLedSlot, 0);
        }
        return;
    }
    const int active = hub.TriggerInputActive();
    if (standbyOperation) {
        if (!active && !IsPowerOn()) {
            LOG_INFO("trigger is set to enable and no triggered, will poweron");
            postPowerRequest(PowerRequest::kPowerOn);
        } else if (active && IsPowerOn() && operation == "network_standby") {
            LOG_INFO(
                "trigger is set to enable and triggered, and operation is network standby, will "
                "poweroff");
            postPowerRequest(PowerRequest::kNetworkStandby);
        } else if (active && IsPowerOn()) {
            LOG_INFO(
                "trigger is set to enable and triggered, and operation is lowpower standby, will "
                "powersleep");
            postPowerRequest(PowerRequest::kLowPowerStandby);
        }
    } else if (operation == "mute") {
        SetDeviceMuteStatus(active);
    }
}

void HardwareControl2D::TriggerOperationChanged(const std::string& oldOperation,
                                                const std::string& newOperation) {
    if (!SystemControl::getInstance().TriggerInputActive())
        return;
    if (oldOperation == "mute")
        SetDeviceMuteStatus(0);
    if (newOperation == "mute") {
        postPowerRequest(PowerRequest::kPowerOn);
        SetDeviceMuteStatus(1);
    } else if (newOperation == "network_standby") {
        postPowerRequest(PowerRequest::kNetworkStandby);
    } else if (newOperation == "low_power_standby") {
        postPowerRequest(PowerRequest::kLowPowerStandby);
    }
}

void HardwareControl2D::triggerInput() {
    SystemControl& hub = SystemControl::getInstance();
    hub.ReportTriggerIn();
    const SystemSetting system = hub.GetSystemSetting();
    const std::string& trigger = system.trigger;
    const std::string& operation = system.trigger_operation;
    if (trigger != "on")
        return;
    const int active = hub.TriggerInputActive();
    if (operation == "mute") {
        SetDeviceMuteStatus(active);
    } else if (active && operation == "network_standby") {
        LOG_DEBUG("sendEvent 0");
        postPowerRequest(PowerRequest::kNetworkStandby);
    } else if (active && operation == "low_power_standby") {
        LOG_DEBUG("sendEvent 2");
        postPowerRequest(PowerRequest::kLowPowerStandby);
    } else if (!active && (operation == "network_standby" || operation == "low_power_standby")) {
        postPowerRequest(PowerRequest::kPowerOn);
    }
}
