#include "control/systemcontrol.h"

#include <cstdlib>
#include <mutex>

#include "control/constants.h"
#include "control/policychange.h"
#include "control/powerrequest.h"
#include "foundation/logging.h"
#include "foundation/shellcommand.h"
#include "foundation/sqlite3base.h"
#include "foundation/textnumber.h"
#include "foundation/tools.h"

namespace {

constexpr int kMaxAutoStandbyMinutes = 240;

// A standby time: minutes, read by their leading whole number.
bool isMinutes(const char* setter, const std::string& minutes) {
    int value = 0;
    if (parseLeadingInt(minutes, value))
        return true;
    LOG_ERROR("failed to %s, not a number: %s", setter, minutes.c_str());
    return false;
}

bool isStandbyOperation(const std::string& operation) {
    return operation == "network_standby" || operation == "low_power_standby";
}

// The standby values a policy change leaves, and their fields in the change that stores them.
class StandbyChange {
public:
    StandbyChange(StoredChange& change, StandbySetting& standby, const StandbySetting& present)
        : change_(change), standby_(standby), next_(present) {}
    void set(std::string StandbySetting::*field, const char* value) {
        next_.*field = value;
        change_.set(standby_, field, value);
    }
    const StandbySetting& next() const { return next_; }
    // stbymode by the standby values: "Net", "Eco" or "Off".
    const char* mode() const {
        if (next_.network_standby == "enabled")
            return "Net";
        return next_.low_power_standby == "enabled" ? "Eco" : "Off";
    }

private:
    StoredChange& change_;
    StandbySetting& standby_;
    StandbySetting next_;
};

// What a trigger that puts the unit into low-power standby sets: that standby alone, and the
// auto-standby countdown with its time.
void addLowPowerTrigger(SystemSetting& system, StoredChange& change, StandbyChange& next) {
    next.set(&StandbySetting::low_power_standby, "enabled");
    next.set(&StandbySetting::network_standby, "disabled");
    next.set(&StandbySetting::audio_signal_detect, "disabled");
    change.set(system, &SystemSetting::autostandby, "enabled")
        .set(system, &SystemSetting::autostandby_time, next.next().low_power_standby_time);
}

}  // namespace

void SystemControl::rearmAutoStandby() {
    links.standbyPolicy->StopAutoStandbyTimer();
    links.standbyPolicy->StartAutoStandbyTimer();
}

int SystemControl::TriggerInputActive() {
    const std::string mode = withRecords([this] { return system.trigger_mode; });
    const int level = Tools::ReadTriggerIn();
    if (mode == "no")
        return level == 0 ? 1 : 0;
    if (mode == "nc")
        return level == 1 ? 1 : 0;
    return 0;
}

int SystemControl::TriggerStandbyActive() {
    const bool armed = withRecords(
        [this] { return system.trigger == "on" && isStandbyOperation(system.trigger_operation); });
    return armed ? TriggerInputActive() : 0;
}

int SystemControl::TriggerMuteActive() {
    const bool armed = withRecords(
        [this] { return system.trigger == "on" && system.trigger_operation == "mute"; });
    return armed ? TriggerInputActive() : 0;
}

int SystemControl::SetTriggerMode(const std::string& mode) {
    if (mode != "no" && mode != "NO" && mode != "nc" && mode != "NC")
        return 0;
    std::lock_guard<std::mutex> lock(policyMutex);
    LOG_INFO("set trigger mode : %s", mode.c_str());
    return storeSetting(system, &SystemSetting::trigger_mode, Tools::ToLower(mode)) ? 0 : -1;
}

int SystemControl::SetTriggerOperation(const std::string& operation) {
    if (!isStandbyOperation(operation) && operation != "mute")
        return 0;
    std::lock_guard<std::mutex> lock(policyMutex);
    const std::string old = withRecords([this] { return system.trigger_operation; });
    if (operation == old)
        return 0;
    LOG_INFO("set trigger operation : %s", operation.c_str());
    StoredChange change;
    StandbyChange next(change, standby, withRecords([this] { return standby; }));
    change.set(system, &SystemSetting::trigger_operation, operation);
    if (old == "low_power_standby") {
        next.set(&StandbySetting::low_power_standby, "disabled");
        change.set(system, &SystemSetting::autostandby, "disabled");
    }
    if (operation == "low_power_standby")
        addLowPowerTrigger(system, change, next);
    change.set(standbyApi, &StandbyApiSetting::stbymode, next.mode());
    if (!change.commit(recordsMutex))
        return -1;
    if (operation == "low_power_standby")
        rearmAutoStandby();

    // The trigger itself need not be on: an active input acts on the new operation at once.
    if (TriggerInputActive()) {
        if (old == "mute")
            links.standbyPolicy->SetDeviceMuteStatus(0);
        if (operation == "network_standby") {
            links.powerRequests->sendEvent(PowerRequest::kNetworkStandby);
        } else if (operation == "low_power_standby") {
            links.powerRequests->sendEvent(PowerRequest::kLowPowerStandby);
        } else {
            links.powerRequests->sendEvent(PowerRequest::kPowerOn);
            links.standbyPolicy->SetDeviceMuteStatus(1);
        }
    }
    return 1;
}

int SystemControl::SetTrigger(const std::string& value) {
    LOG_DEBUG("set trigger : %s", value.c_str());
    std::lock_guard<std::mutex> lock(policyMutex);
    if (withRecords([&] { return system.trigger == value; }))
        return 0;
    const std::string operation = withRecords([this] { return system.trigger_operation; });
    StoredChange change;
    StandbyChange next(change, standby, withRecords([this] { return standby; }));
    change.set(system, &SystemSetting::trigger, value);
    const bool lowPowerOn = value == "on" && operation == "low_power_standby";
    bool autoStandbyOff = false;
    if (lowPowerOn) {
        addLowPowerTrigger(system, change, next);
    } else if (value == "off") {
        next.set(&StandbySetting::low_power_standby, "disabled");
        autoStandbyOff = next.next().network_standby == "disabled";
        if (autoStandbyOff)
            change.set(system, &SystemSetting::autostandby, "disabled");
    }
    change.set(standbyApi, &StandbyApiSetting::stbymode, next.mode());
    if (!change.commit(recordsMutex))
        return -1;

    if (value == "on") {
        if (lowPowerOn)
            rearmAutoStandby();
        const bool active = TriggerInputActive();
        if (active && links.power->IsPowerOn()) {
            if (operation == "network_standby") {
                LOG_INFO(
                    "trigger is set to enable and triggered, and operation is network standby, "
                    "will poweroff");
                links.powerRequests->sendEvent(PowerRequest::kNetworkStandby);
            } else if (operation == "low_power_standby") {
                LOG_INFO(
                    "trigger is set to enable and triggered, and operation is lowpower standby, "
                    "will powersleep");
                links.powerRequests->sendEvent(PowerRequest::kLowPowerStandby);
            } else if (operation == "mute") {
                links.standbyPolicy->SetDeviceMuteStatus(1);
            }
        }
        if (!active && operation == "network_standby") {
            // Also while powered: the power-on then finds the unit on and does nothing.
            LOG_INFO(
                "trigger is set to enable and not triggered, and operation is network standby, "
                "will poweron");
            links.powerRequests->sendEvent(PowerRequest::kPowerOn);
        }
        LOG_DEBUG("standbyInfo.networkStandby: %s",
                  withRecords([this] { return standby.network_standby; }).c_str());
    } else if (value == "off") {
        if (autoStandbyOff)
            links.standbyPolicy->StopAutoStandbyTimer();
        if (operation == "network_standby" && !links.power->IsPowerOn()) {
            LOG_INFO(
                "trigger is set to disabled, and operation is network or lowpower standby, will "
                "poweron");
            links.powerRequests->sendEvent(PowerRequest::kPowerOn);
        } else if (operation == "mute") {
            links.standbyPolicy->SetDeviceMuteStatus(0);
        }
    }
    return 0;
}

int SystemControl::SetNetworkStandby(const std::string& value) {
    if (value != "enabled" && value != "disabled")
        return -1;
    std::lock_guard<std::mutex> lock(policyMutex);
    if (withRecords([&] { return standby.network_standby == value; }))
        return -1;
    const bool enable = value == "enabled";
    StoredChange change;
    change.set(standbyApi, &StandbyApiSetting::stbymode, enable ? "Net" : "Off");
    const bool triggerOff =
        enable && withRecords([this] {
            return system.trigger == "on" && system.trigger_operation == "low_power_standby";
        });
    if (enable)
        change.set(standby, &StandbySetting::low_power_standby, "disabled");
    if (triggerOff)
        change.set(system, &SystemSetting::trigger, "off");
    const std::string time = withRecords([this] { return standby.network_standby_time; });
    change.set(standby, &StandbySetting::network_standby, value)
        .set(standby, &StandbySetting::audio_signal_detect, "disabled")
        .set(system, &SystemSetting::autostandby, value)
        .set(system, &SystemSetting::autostandby_time, time);
    if (!change.commit(recordsMutex))
        return kNotStored;
    LOG_DEBUG("autoStandby: %s, autoStandbyTime: %s", value.c_str(), time.c_str());

    links.standbyPolicy->StopAutoStandbyTimer();
    if (enable)
        links.standbyPolicy->StartAutoStandbyTimer();
    else
        links.powerRequests->sendEvent(PowerRequest::kPowerOn);
    return 0;
}

int SystemControl::SetLowPowerStandby(const std::string& value) {
    if (value != "enabled" && value != "disabled")
        return -1;
    std::lock_guard<std::mutex> lock(policyMutex);
    if (withRecords([&] { return standby.low_power_standby == value; }))
        return -1;
    const bool enable = value == "enabled";
    const std::string time = withRecords([this] { return standby.low_power_standby_time; });
    StoredChange change;
    change.set(standbyApi, &StandbyApiSetting::stbymode, enable ? "Eco" : "Off")
        .set(standby, &StandbySetting::low_power_standby, value)
        .set(system, &SystemSetting::autostandby, value)
        .set(system, &SystemSetting::autostandby_time, time)
        .set(system, &SystemSetting::trigger, enable ? "on" : "off");
    if (enable) {
        change.set(standby, &StandbySetting::network_standby, "disabled")
            .set(standby, &StandbySetting::audio_signal_detect, "disabled")
            .set(system, &SystemSetting::trigger_operation, "low_power_standby");
    }
    if (!change.commit(recordsMutex))
        return kNotStored;
    if (!enable)
        return 0;

    const bool active = TriggerInputActive();
    const bool powered = links.power->IsPowerOn();
    if (!active && powered) {
        LOG_DEBUG("start sleep");
        rearmAutoStandby();
    } else if (!active) {
        LOG_DEBUG("trigger is set to enable and no triggered, will poweron");
        LOG_INFO("trigger is set to enable and no triggered, will poweron");
        links.powerRequests->sendEvent(PowerRequest::kPowerOn);
    } else if (powered) {
        links.powerRequests->sendEvent(PowerRequest::kLowPowerStandby);
    }
    return 0;
}

int SystemControl::SetNetworkStandbyTime(const std::string& minutes) {
    if (!isMinutes("SetNetworkStandbyTime", minutes))
        return -1;
    std::lock_guard<std::mutex> lock(policyMutex);
    if (!storeSetting(standby, &StandbySetting::network_standby_time, minutes))
        return -1;
    // The running countdown takes the new length; the stored autostandby_time stays.
    const bool enabled = withRecords([&] {
        if (standby.network_standby != "enabled")
            return false;
        system.autostandby = "enabled";
        system.autostandby_time = minutes;
        return true;
    });
    if (enabled)
        links.standbyPolicy->configChanged(PolicyChange::kAutoStandby, "");
    return 0;
}

int SystemControl::SetLowPowerStandbyTime(const std::string& minutes) {
    if (!isMinutes("SetLowPowerStandbyTime", minutes))
        return -1;
    std::lock_guard<std::mutex> lock(policyMutex);
    if (!storeSetting(standby, &StandbySetting::low_power_standby_time, minutes))
        return -1;
    const bool enabled = withRecords([&] {
        if (standby.low_power_standby != "enabled")
            return false;
        system.autostandby_time = minutes;
        return true;
    });
    if (enabled)
        links.standbyPolicy->configChanged(PolicyChange::kAutoStandby, "");
    return 0;
}

int SystemControl::SetAutoStandby(const std::string& value) {
    std::lock_guard<std::mutex> lock(policyMutex);
    if (!storeSetting(system, &SystemSetting::autostandby, value))
        return -1;
    links.standbyPolicy->configChanged(PolicyChange::kAutoStandby, "");
    return 0;
}

int SystemControl::SetAutoStandbyTime(const std::string& minutes) {
    std::lock_guard<std::mutex> lock(policyMutex);
    const std::string current = withRecords([this] { return system.autostandby_time; });
    int wanted = 0;
    if (!isMinutes("SetAutoStandbyTime", minutes))
        return 0;
    parseLeadingInt(minutes, wanted);
    // A held time that is no number (a restored file may hold anything) is replaced.
    int present = 0;
    const bool presentRead = parseLeadingInt(current, present);
    if (!presentRead)
        LOG_DEBUG("held autostandby_time \"%s\" is not a number", current.c_str());
    if (wanted < 0 || wanted > kMaxAutoStandbyMinutes || (presentRead && wanted == present))
        return 0;
    if (!storeSetting(system, &SystemSetting::autostandby_time, minutes))
        return -1;
    links.standbyPolicy->configChanged(PolicyChange::kAutoStandby, "");
    return 1;
}

int SystemControl::SetAudioSignalDetect(const std::string& value) {
    std::lock_guard<std::mutex> lock(policyMutex);
    StoredChange change;
    change.set(standby, &StandbySetting::audio_signal_detect, value);
    if (value == "enabled" && withRecords([this] {
            return system.trigger == "on" && system.trigger_operation == "low_power_standby";
        }))
        change.set(system, &SystemSetting::trigger, "off");
    return change.commit(recordsMutex) ? 0 : -1;
}

int SystemControl::SetAudioSignalDetectLevel(const std::string& level) {
    LOG_INFO("set audio signal detect level : %s", level.c_str());
    return storeSetting(system, &SystemSetting::audio_signal_detect_level, level) ? 0 : -1;
}

int SystemControl::SetStandbyApiPwctrl(const std::string& value) {
    return storeSetting(standbyApi, &StandbyApiSetting::pwctrl, value) ? 0 : -1;
}

int SystemControl::SetStandbyApiMode(const std::string& mode) {
    return storeSetting(standbyApi, &StandbyApiSetting::stbymode, mode) ? 0 : -1;
}

std::string SystemControl::GetStandbyApiMode() {
    return withRecords([this] { return standbyApi.stbymode; });
}

int SystemControl::powerControlInterface(int on) {
    if (on) {
        LOG_INFO("powerControlInterface poweron");
        return links.power->device_poweron();
    }
    LOG_INFO("powerControlInterface poweroff");
    return links.power->device_poweroff();
}

int SystemControl::rebootDevice() {
    LOG_INFO("rebootDevice");
    powerControlInterface(0);
    return runShellCommand(kRebootCommand);
}

int SystemControl::resetDevice() {
    LOG_INFO("resetDevice");
    powerControlInterface(0);
    Tools::DeleteUser(withRecords([this] { return user.username; }));
    // The next start finds no settings and creates the defaults.
    Sqlite3Base::GetInstance().clearUserData();
    if (runShellCommand(kRebootCommand) != 0)
        LOG_ERROR("reboot failed");
    return 0;
}

void SystemControl::SetDantePlugged(int plugged) {
    if (plugged) {
        if (links.dante)
            links.dante->Dante_Plugged(1);
        device.write([](DeviceState& state) { state.dantePlugged = "true"; });
        UpdateDanteCardState();
        if (links.dante)
            links.dante->StartDanteLink();
    } else {
        if (links.dante)
            links.dante->Dante_Plugged(0);
        device.write([](DeviceState& state) { state.dantePlugged = "false"; });
    }
    notifyWebPageInfo(UpdateWebPageType, "system_settings");
}

void SystemControl::UpdateDanteCardState() {
    const char* card = links.dante && links.dante->IsCardInserted() ? "2" : "1";
    device.write([&](DeviceState& state) { state.danteCard = card; });
}
