#include "hardware/hardwarecontrol2d.h"

#include "control/ledslots.h"
#include "control/powerrequest.h"
#include "control/systemcontrol.h"
#include "foundation/logging.h"
#include "foundation/textnumber.h"
#include "foundation/tools.h"
#include "hardware/leds/currentled.h"
#include "hardware/powerhandle.h"

// The trigger and auto-standby policy.

namespace {

constexpr int kSecondsPerMinute = 60;

void postPowerRequest(int state) {
    PowerOnOffEventHandler::getInstance().sendEvent(state);
}

bool noInputSignal() {
    return Tools::ReadInputDetectKeys() < 1;
}

}  // namespace

void HardwareControl2D::StartAutoStandbyTimer() {
    SystemControl& hub = SystemControl::getInstance();
    std::string enabled, minutesText;
    hub.withRecords([&] {
        enabled = hub.system.autostandby;
        minutesText = hub.system.autostandby_time;
    });
    if (enabled == "disabled")
        return;
    // A time that is not a number never expires, as a time of 0 does.
    float minutes = 0;
    parseDecimal(minutesText, minutes);
    mStandbySeconds = static_cast<int>(minutes * kSecondsPerMinute);
    mStandbyArmed = true;
}

void HardwareControl2D::StopAutoStandbyTimer() {
    mStandbyArmed = false;
}

void HardwareControl2D::configChanged(int kind, const std::string& value) {
    LOG_INFO("config changed configs: %d, value: %s", kind, value.c_str());
    SystemControl& hub = SystemControl::getInstance();
    std::string trigger, operation, autostandby, autostandbyTime;
    hub.withRecords([&] {
        trigger = hub.system.trigger;
        operation = hub.system.trigger_operation;
        autostandby = hub.system.autostandby;
        autostandbyTime = hub.system.autostandby_time;
    });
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
