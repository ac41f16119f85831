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

}  // namespace

void SystemControl::storeStandbyModeByPolicy() {
    const std::string mode = withRecords([this] {
        if (standby.network_standby == "enabled")
            return "Net";
        return standby.low_power_standby == "enabled" ? "Eco" : "Off";
    });
    storeSetting(standbyApi, &StandbyApiSetting::stbymode, mode);
}

void SystemControl::rearmAutoStandby() {
    hardware->StopAutoStandbyTimer();
    hardware->StartAutoStandbyTimer();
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
    storeSetting(system, &SystemSetting::trigger_mode, Tools::ToLower(mode));
    return 0;
}

int SystemControl::SetTriggerOperation(const std::string& operation) {
    if (!isStandbyOperation(operation) && operation != "mute")
        return 0;
    std::lock_guard<std::mutex> lock(policyMutex);
    const std::string old = withRecords([this] { return system.trigger_operation; });
    if (operation == old)
        return 0;
    LOG_INFO("set trigger operation : %s", operation.c_str());
    storeSetting(system, &SystemSetting::trigger_operation, operation);

    if (old == "low_power_standby") {
        storeSetting(standby, &StandbySetting::low_power_standby, "disabled");
        storeSetting(system, &SystemSetting::autostandby, "disabled");
    }
    if (operation == "low_power_standby") {
        const std::string time = withRecords([this] { return standby.low_power_standby_time; });
        storeSetting(standby, &StandbySetting::low_power_standby, "enabled");
        storeSetting(standby, &StandbySetting::network_standby, "disabled");
        storeSetting(standby, &StandbySetting::audio_signal_detect, "disabled");
        storeSetting(system, &SystemSetting::autostandby, "enabled");
        storeSetting(system, &SystemSetting::autostandby_time, time);
        rearmAutoStandby();
    }

    // The trigger itself need not be on: an active input acts on the new operation at once.
    if (TriggerInputActive()) {
        if (old == "mute")
            hardware->SetDeviceMuteStatus(0);
        if (operation == "network_standby") {
            hardware->sendEvent(PowerRequest::kNetworkStandby);
        } else if (operation == "low_power_standby") {
            hardware->sendEvent(PowerRequest::kLowPowerStandby);
        } else {
            hardware->sendEvent(PowerRequest::kPowerOn);
            hardware->SetDeviceMuteStatus(1);
        }
    }
    storeStandbyModeByPolicy();
    return 1;
}

int SystemControl::SetTrigger(const std::string& value) {
    LOG_DEBUG("set trigger : %s", value.c_str());
    std::lock_guard<std::mutex> lock(policyMutex);
    if (withRecords([&] { return system.trigger == value; }))
        return 0;
    storeSetting(system, &SystemSetting::trigger, value);
    const std::string operation = withRecords([this] { return system.trigger_operation; });

    if (value == "on") {
        if (operation == "low_power_standby") {
            const std::string time = withRecords([this] { return standby.low_power_standby_time; });
            storeSetting(standby, &StandbySetting::low_power_standby, "enabled");
            storeSetting(standby, &StandbySetting::network_standby, "disabled");
            storeSetting(standby, &StandbySetting::audio_signal_detect, "disabled");
            storeSetting(system, &SystemSetting::autostandby, "enabled");
            storeSetting(system, &SystemSetting::autostandby_time, time);
            rearmAutoStandby();
        }
        const bool active = TriggerInputActive();
        if (active && hardware->IsPowerOn()) {
            if (operation == "network_standby") {
                LOG_INFO(
                    "trigger is set to enable and triggered, and operation is network standby, "
                    "will poweroff");
                hardware->sendEvent(PowerRequest::kNetworkStandby);
            } else if (operation == "low_power_standby") {
                LOG_INFO(
                    "trigger is set to enable and triggered, and operation is lowpower standby, "
                    "will powersleep");
                hardware->sendEvent(PowerRequest::kLowPowerStandby);
            } else if (operation == "mute") {
                hardware->SetDeviceMuteStatus(1);
            }
        }
        if (!active && operation == "network_standby") {
            // Also while powered: the power-on then finds the unit on and does nothing.
            LOG_INFO(
                "trigger is set to enable and not triggered, and operation is network standby, "
                "will poweron");
            hardware->sendEvent(PowerRequest::kPowerOn);
        }
        LOG_DEBUG("standbyInfo.networkStandby: %s",
                  withRecords([this] { return standby.network_standby; }).c_str());
    } else if (value == "off") {
        storeSetting(standby, &StandbySetting::low_power_standby, "disabled");
        if (withRecords([this] { return standby.network_standby == "disabled"; })) {
            storeSetting(system, &SystemSetting::autostandby, "disabled");
            hardware->StopAutoStandbyTimer();
        }
        if (operation == "network_standby" && !hardware->IsPowerOn()) {
            LOG_INFO(
                "trigger is set to disabled, and operation is network or lowpower standby, will "
                "poweron");
            hardware->sendEvent(PowerRequest::kPowerOn);
        } else if (operation == "mute") {
            hardware->SetDeviceMuteStatus(0);
        }
    }
    storeStandbyModeByPolicy();
    return 0;
}

int SystemControl::SetNetworkStandby(const std::string& value) {
    if (value != "enabled" && value != "disabled")
        return -1;
    std::lock_guard<std::mutex> lock(policyMutex);
    if (withRecords([&] { return standby.network_standby == value; }))
        return -1;
    const bool enable = value == "enabled";
    storeSetting(standbyApi, &StandbyApiSetting::stbymode, enable ? "Net" : "Off");
    if (enable) {
        storeSetting(standby, &StandbySetting::low_power_standby, "disabled");
        if (withRecords([this] {
                return system.trigger == "on" && system.trigger_operation == "low_power_standby";
            }))
            storeSetting(system, &SystemSetting::trigger, "off");
    }
    storeSetting(standby, &StandbySetting::network_standby, value);
    storeSetting(standby, &StandbySetting::audio_signal_detect, "disabled");
    const std::string time = withRecords([this] { return standby.network_standby_time; });
    storeSetting(system, &SystemSetting::autostandby, value);
    storeSetting(system, &SystemSetting::autostandby_time, time);
    LOG_DEBUG("autoStandby: %s, autoStandbyTime: %s", value.c_str(), time.c_str());

    hardware->StopAutoStandbyTimer();
    if (enable)
        hardware->StartAutoStandbyTimer();
    else
        hardware->sendEvent(PowerRequest::kPowerOn);
    return 0;
}

int SystemControl::SetLowPowerStandby(const std::string& value) {
    if (value != "enabled" && value != "disabled")
        return -1;
    std::lock_guard<std::mutex> lock(policyMutex);
    if (withRecords([&] { return standby.low_power_standby == value; }))
        return -1;
    const bool enable = value == "enabled";
    storeSetting(standbyApi, &StandbyApiSetting::stbymode, enable ? "Eco" : "Off");
    storeSetting(standby, &StandbySetting::low_power_standby, value);
    const std::string time = withRecords([this] { return standby.low_power_standby_time; });
    storeSetting(system, &SystemSetting::autostandby, value);
    storeSetting(system, &SystemSetting::autostandby_time, time);
    if (!enable) {
        storeSetting(system, &SystemSetting::trigger, "off");
        return 0;
    }
    storeSetting(standby, &StandbySetting::network_standby, "disabled");
    storeSetting(standby, &StandbySetting::audio_signal_detect, "disabled");
    storeSetting(system, &SystemSetting::trigger, "on");
    storeSetting(system, &SystemSetting::trigger_operation, "low_power_standby");

    const bool active = TriggerInputActive();
    const bool powered = hardware->IsPowerOn();
    if (!active && powered) {
        LOG_DEBUG("start sleep");
        rearmAutoStandby();
    } else if (!active) {
        LOG_DEBUG("trigger is set to enable and no triggered, will poweron");
        LOG_INFO("trigger is set to enable and no triggered, will poweron");
        hardware->sendEvent(PowerRequest::kPowerOn);
    } else if (powered) {
        hardware->sendEvent(PowerRequest::kLowPowerStandby);
    }
    return 0;
}

int SystemControl::SetNetworkStandbyTime(const std::string& minutes) {
    if (!isMinutes("SetNetworkStandbyTime", minutes))
        return -1;
    std::lock_guard<std::mutex> lock(policyMutex);
    storeSetting(standby, &StandbySetting::network_standby_time, minutes);
    // The running countdown takes the new length; the stored autostandby_time stays.
    const bool enabled = withRecords([&] {
        if (standby.network_standby != "enabled")
            return false;
        system.autostandby = "enabled";
        system.autostandby_time = minutes;
        return true;
    });
    if (enabled)
        hardware->configChanged(PolicyChange::kAutoStandby, "");
    return 0;
}

int SystemControl::SetLowPowerStandbyTime(const std::string& minutes) {
    if (!isMinutes("SetLowPowerStandbyTime", minutes))
        return -1;
    std::lock_guard<std::mutex> lock(policyMutex);
    storeSetting(standby, &StandbySetting::low_power_standby_time, minutes);
    const bool enabled = withRecords([&] {
        if (standby.low_power_standby != "enabled")
            return false;
        system.autostandby_time = minutes;
        return true;
    });
    if (enabled)
        hardware->configChanged(PolicyChange::kAutoStandby, "");
    return 0;
}

int SystemControl::SetAutoStandby(const std::string& value) {
    std::lock_guard<std::mutex> lock(policyMutex);
    withRecords([&] { system.autostandby = value; });
    hardware->configChanged(PolicyChange::kAutoStandby, "");
    Sqlite3Base::GetInstance().updateField(&SystemSetting::autostandby, 0, value);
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
    withRecords([&] { system.autostandby_time = minutes; });
    hardware->configChanged(PolicyChange::kAutoStandby, "");
    Sqlite3Base::GetInstance().updateField(&SystemSetting::autostandby_time, 0, minutes);
    return 1;
}

int SystemControl::SetAudioSignalDetect(const std::string& value) {
    std::lock_guard<std::mutex> lock(policyMutex);
    storeSetting(standby, &StandbySetting::audio_signal_detect, value);
    if (value == "enabled" && withRecords([this] {
            return system.trigger == "on" && system.trigger_operation == "low_power_standby";
        }))
        storeSetting(system, &SystemSetting::trigger, "off");
    return 0;
}

int SystemControl::SetAudioSignalDetectLevel(const std::string& level) {
    LOG_INFO("set audio signal detect level : %s", level.c_str());
    storeSetting(system, &SystemSetting::audio_signal_detect_level, level);
    return 0;
}

int SystemControl::SetStandbyApiPwctrl(const std::string& value) {
    storeSetting(standbyApi, &StandbyApiSetting::pwctrl, value);
    return 0;
}

int SystemControl::SetStandbyApiMode(const std::string& mode) {
    storeSetting(standbyApi, &StandbyApiSetting::stbymode, mode);
    return 0;
}

std::string SystemControl::GetStandbyApiMode() {
    return withRecords([this] { return standbyApi.stbymode; });
}

int SystemControl::powerControlInterface(int on) {
    if (on) {
        LOG_INFO("powerControlInterface poweron");
        return hardware->device_poweron();
    }
    LOG_INFO("powerControlInterface poweroff");
    return hardware->device_poweroff();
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
        if (dante)
            dante->Dante_Plugged(1);
        withRecords([this] { dantePlugged = "true"; });
        UpdateDanteCardState();
        if (dante)
            dante->StartDanteLink();
    } else {
        if (dante)
            dante->Dante_Plugged(0);
        withRecords([this] { dantePlugged = "false"; });
    }
    notifyWebPageInfo(UpdateWebPageType, "system_settings");
}

void SystemControl::UpdateDanteCardState() {
    const char* card = dante && dante->IsCardInserted() ? "2" : "1";
    withRecords([&] { danteCard = card; });
}
