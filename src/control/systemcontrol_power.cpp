#include "control/systemcontrol.h"

#include <cstdlib>
#include <mutex>

#include "control/constants.h"
#include "control/policychange.h"
#include "control/powerrequest.h"
#include "foundation/logging.h"
#include "foundation/settingtables.h"
#include "foundation/shellcommand.h"
#include "foundation/sqlite3base.h"
#include "foundation/textnumber.h"
#include "foundation/tools.h"

namespace {

// A standby time: minutes, read by their leading whole number.
bool isMinutes(const char* setter, const std::string& minutes) {
    int value = 0;
    if (parseLeadingInt(minutes, value))
        return true;
    LOG_ERROR("failed to %s, not a number: %s", setter, minutes.c_str());
    return false;
}

}  // namespace

void SystemControl::rearmAutoStandby() {
    links.powerPolicy->StopAutoStandbyTimer();
    links.powerPolicy->StartAutoStandbyTimer();
}

PolicyEdit SystemControl::policyEdit() {
    return PolicyEdit(systemSettings.record(), standbyPolicy.standby(), standbyPolicy.api());
}

PolicyStep SystemControl::heldPolicy() {
    const SystemSetting system = systemSettings.get();
    return {system, system, standbyPolicy.getStandby()};
}

const std::vector<SystemControl::PolicyReach>& SystemControl::policyReaches() {
    static const std::vector<PolicyReach> table = {
        // Its callers tell the power manager (PolicyChange::kTrigger) once they have answered.
        {"trigger_mode", nullptr, nullptr},
        {"trigger_operation", &SystemControl::applyTriggerOperation, nullptr},
        {"trigger", &SystemControl::applyTrigger, &SystemControl::applyTriggerMuteAtPowerOn},
        {"autostandby", &SystemControl::restartCountdown, nullptr},
        {"autostandby_time", &SystemControl::restartCountdown, nullptr},
        // Read by the signal watch of a unit powered off.
        {"audio_signal_detect_level", nullptr, nullptr},
        {"network_standby", &SystemControl::applyNetworkStandby, nullptr},
        // The times change a running countdown only while their standby is enabled; their
        // setters hold the auto-standby pair for it.
        {"network_standby_time", &SystemControl::restartCountdown, nullptr},
        {"low_power_standby", &SystemControl::applyLowPowerStandby, nullptr},
        {"low_power_standby_time", &SystemControl::restartCountdown, nullptr},
        // Read when a signal starts while the unit is off.
        {"audio_signal_detect", nullptr, nullptr},
        // Read by the text commands' power switch.
        {"pwctrl", nullptr, nullptr},
        {"stbymode", nullptr, nullptr},
    };
    return table;
}

template <class Record>
void SystemControl::reachPolicy(std::string Record::*field, const PolicyStep& step) {
    const std::string column = recordTable<Record>().find(field)->column;
    for (const PolicyReach& reach : policyReaches()) {
        if (column == reach.column && reach.now)
            (this->*reach.now)(step);
    }
}

void SystemControl::reapplyPolicy() {
    for (const PolicyReach& reach : policyReaches()) {
        if (reach.atPowerOn)
            (this->*reach.atPowerOn)();
    }
}

void SystemControl::restartCountdown(const PolicyStep&) {
    links.powerPolicy->configChanged(PolicyChange::kAutoStandby, "");
}

int SystemControl::TriggerInputActive() {
    const std::string mode = systemSettings.field(&SystemSetting::trigger_mode);
    const int level = Tools::ReadTriggerIn();
    if (mode == "no")
        return level == 0 ? 1 : 0;
    if (mode == "nc")
        return level == 1 ? 1 : 0;
    return 0;
}

int SystemControl::TriggerStandbyActive() {
    return systemSettings.triggerArmedForStandby() ? TriggerInputActive() : 0;
}

int SystemControl::TriggerMuteActive() {
    return systemSettings.triggerArmedFor("mute") ? TriggerInputActive() : 0;
}

bool SystemControl::LowPowerTriggerArmed() {
    return systemSettings.triggerArmedFor("low_power_standby");
}

void SystemControl::applyTriggerMuteAtPowerOn() {
    if (TriggerMuteActive()) {
        LOG_INFO("the trigger function is triggered when poweron");
        links.powerPolicy->configChanged(PolicyChange::kTrigger, "");
    }
}

int SystemControl::SetTriggerMode(const std::string& mode) {
    if (mode != "no" && mode != "NO" && mode != "nc" && mode != "NC")
        return 0;
    std::lock_guard<std::mutex> lock(policyMutex);
    LOG_INFO("set trigger mode : %s", mode.c_str());
    if (!systemSettings.store(&SystemSetting::trigger_mode, Tools::ToLower(mode)))
        return kNotStored;
    reachPolicy(&SystemSetting::trigger_mode, heldPolicy());
    return 0;
}

int SystemControl::SetTriggerOperation(const std::string& operation) {
    if (!StandbyPolicy::isStandbyOperation(operation) && operation != "mute")
        return 0;
    std::lock_guard<std::mutex> lock(policyMutex);
    PolicyEdit edit = policyEdit();
    if (operation == edit.system().trigger_operation)
        return 0;
    LOG_INFO("set trigger operation : %s", operation.c_str());
    edit.triggerOperation(operation);
    if (!edit.commit())
        return kNotStored;
    reachPolicy(&SystemSetting::trigger_operation, edit.step());
    return 1;
}

void SystemControl::applyTriggerOperation(const PolicyStep& step) {
    const std::string& operation = step.system.trigger_operation;
    if (operation == "low_power_standby")
        rearmAutoStandby();

    // The trigger itself need not be on: an active input acts on the new operation at once.
    if (TriggerInputActive()) {
        if (step.before.trigger_operation == "mute")
            links.powerPolicy->SetDeviceMuteStatus(0);
        if (operation == "network_standby") {
            links.powerRequests->sendEvent(PowerRequest::kNetworkStandby);
        } else if (operation == "low_power_standby") {
            links.powerRequests->sendEvent(PowerRequest::kLowPowerStandby);
        } else {
            links.powerRequests->sendEvent(PowerRequest::kPowerOn);
            links.powerPolicy->SetDeviceMuteStatus(1);
        }
    }
}

int SystemControl::SetTrigger(const std::string& value) {
    LOG_DEBUG("set trigger : %s", value.c_str());
    std::lock_guard<std::mutex> lock(policyMutex);
    PolicyEdit edit = policyEdit();
    if (edit.system().trigger == value)
        return 0;
    edit.trigger(value);
    if (!edit.commit())
        return kNotStored;
    reachPolicy(&SystemSetting::trigger, edit.step());
    return 0;
}

void SystemControl::applyTrigger(const PolicyStep& step) {
    const std::string& value = step.system.trigger;
    const std::string& operation = step.system.trigger_operation;
    if (value == "on") {
        if (operation == "low_power_standby")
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
                links.powerPolicy->SetDeviceMuteStatus(1);
            }
        }
        if (!active && operation == "network_standby") {
            // Also while powered: the power-on then finds the unit on and does nothing.
            LOG_INFO(
                "trigger is set to enable and not triggered, and operation is network standby, "
                "will poweron");
            links.powerRequests->sendEvent(PowerRequest::kPowerOn);
        }
        LOG_DEBUG("standbyInfo.networkStandby: %s", step.standby.network_standby.c_str());
    } else if (value == "off") {
        // The countdown ends with the trigger unless network standby keeps it.
        if (step.standby.network_standby == "disabled")
            links.powerPolicy->StopAutoStandbyTimer();
        if (operation == "network_standby" && !links.power->IsPowerOn()) {
            LOG_INFO(
                "trigger is set to disabled, and operation is network or lowpower standby, will "
                "poweron");
            links.powerRequests->sendEvent(PowerRequest::kPowerOn);
        } else if (operation == "mute") {
            links.powerPolicy->SetDeviceMuteStatus(0);
        }
    }
}

int SystemControl::SetNetworkStandby(const std::string& value) {
    if (value != "enabled" && value != "disabled")
        return -1;
    std::lock_guard<std::mutex> lock(policyMutex);
    PolicyEdit edit = policyEdit();
    if (!edit.networkStandby(value))
        return -1;
    if (!edit.commit())
        return kNotStored;
    reachPolicy(&StandbySetting::network_standby, edit.step());
    return 0;
}

void SystemControl::applyNetworkStandby(const PolicyStep& step) {
    const std::string& value = step.standby.network_standby;
    LOG_DEBUG("autoStandby: %s, autoStandbyTime: %s", value.c_str(),
              step.standby.network_standby_time.c_str());
    links.powerPolicy->StopAutoStandbyTimer();
    if (value == "enabled")
        links.powerPolicy->StartAutoStandbyTimer();
    else
        links.powerRequests->sendEvent(PowerRequest::kPowerOn);
}

int SystemControl::SetLowPowerStandby(const std::string& value) {
    if (value != "enabled" && value != "disabled")
        return -1;
    std::lock_guard<std::mutex> lock(policyMutex);
    PolicyEdit edit = policyEdit();
    if (!edit.lowPowerStandby(value))
        return -1;
    if (!edit.commit())
        return kNotStored;
    reachPolicy(&StandbySetting::low_power_standby, edit.step());
    return 0;
}

void SystemControl::applyLowPowerStandby(const PolicyStep& step) {
    if (step.standby.low_power_standby != "enabled")
        return;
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
}

int SystemControl::SetStandbyMode(const std::string& mode) {
    if (mode != "Eco" && mode != "Net" && mode != "Off")
        return -1;
    std::lock_guard<std::mutex> lock(policyMutex);
    PolicyEdit edit = policyEdit();
    edit.set(&StandbyApiSetting::stbymode, mode);
    const bool lowPower =
        mode != "Net" && edit.lowPowerStandby(mode == "Eco" ? "enabled" : "disabled");
    const bool network =
        mode != "Eco" && edit.networkStandby(mode == "Net" ? "enabled" : "disabled");
    if (!edit.commit())
        return kNotStored;
    if (lowPower)
        reachPolicy(&StandbySetting::low_power_standby, edit.step());
    if (network)
        reachPolicy(&StandbySetting::network_standby, edit.step());
    return 0;
}

int SystemControl::SetNetworkStandbyTime(const std::string& minutes) {
    if (!isMinutes("SetNetworkStandbyTime", minutes))
        return -1;
    std::lock_guard<std::mutex> lock(policyMutex);
    if (!standbyPolicy.store(&StandbySetting::network_standby_time, minutes))
        return kNotStored;
    // The running countdown takes the new length; the stored autostandby_time stays.
    if (standbyPolicy.getStandby().network_standby != "enabled")
        return 0;
    systemSettings.hold(&SystemSetting::autostandby, "enabled");
    systemSettings.hold(&SystemSetting::autostandby_time, minutes);
    reachPolicy(&StandbySetting::network_standby_time, heldPolicy());
    return 0;
}

int SystemControl::SetLowPowerStandbyTime(const std::string& minutes) {
    if (!isMinutes("SetLowPowerStandbyTime", minutes))
        return -1;
    std::lock_guard<std::mutex> lock(policyMutex);
    if (!standbyPolicy.store(&StandbySetting::low_power_standby_time, minutes))
        return kNotStored;
    if (standbyPolicy.getStandby().low_power_standby != "enabled")
        return 0;
    systemSettings.hold(&SystemSetting::autostandby_time, minutes);
    reachPolicy(&StandbySetting::low_power_standby_time, heldPolicy());
    return 0;
}

int SystemControl::SetAutoStandby(const std::string& value) {
    std::lock_guard<std::mutex> lock(policyMutex);
    if (!systemSettings.store(&SystemSetting::autostandby, value))
        return kNotStored;
    reachPolicy(&SystemSetting::autostandby, heldPolicy());
    return 0;
}

int SystemControl::SetAutoStandbyTime(const std::string& minutes) {
    std::lock_guard<std::mutex> lock(policyMutex);
    const std::string current = systemSettings.field(&SystemSetting::autostandby_time);
    int wanted = 0;
    if (!isMinutes("SetAutoStandbyTime", minutes))
        return 0;
    parseLeadingInt(minutes, wanted);
    // A held time that is no number (a restored file may hold anything) is replaced.
    int present = 0;
    const bool presentRead = parseLeadingInt(current, present);
    if (!presentRead)
        LOG_DEBUG("held autostandby_time \"%s\" is not a number", current.c_str());
    const FieldRule& rule =
        recordTable<SystemSetting>().find(&SystemSetting::autostandby_time)->rule;
    if (!rule.allows(wanted) || (presentRead && wanted == present))
        return 0;
    if (!systemSettings.store(&SystemSetting::autostandby_time, minutes))
        return kNotStored;
    reachPolicy(&SystemSetting::autostandby_time, heldPolicy());
    return 1;
}

int SystemControl::SetAudioSignalDetect(const std::string& value) {
    std::lock_guard<std::mutex> lock(policyMutex);
    PolicyEdit edit = policyEdit();
    edit.audioSignalDetect(value);
    if (!edit.commit())
        return kNotStored;
    reachPolicy(&StandbySetting::audio_signal_detect, edit.step());
    return 0;
}

int SystemControl::SetAudioSignalDetectLevel(const std::string& level) {
    LOG_INFO("set audio signal detect level : %s", level.c_str());
    if (!systemSettings.store(&SystemSetting::audio_signal_detect_level, level))
        return kNotStored;
    reachPolicy(&SystemSetting::audio_signal_detect_level, heldPolicy());
    return 0;
}

int SystemControl::SetStandbyApiPwctrl(const std::string& value) {
    if (!standbyPolicy.store(&StandbyApiSetting::pwctrl, value))
        return kNotStored;
    reachPolicy(&StandbyApiSetting::pwctrl, heldPolicy());
    return 0;
}

int SystemControl::SetStandbyApiMode(const std::string& mode) {
    if (!standbyPolicy.store(&StandbyApiSetting::stbymode, mode))
        return kNotStored;
    reachPolicy(&StandbyApiSetting::stbymode, heldPolicy());
    return 0;
}

std::string SystemControl::GetStandbyApiMode() {
    return standbyPolicy.getApi().stbymode;
}

StandbySetting SystemControl::GetStandbySetting() {
    return standbyPolicy.getStandby();
}

StandbyApiSetting SystemControl::GetStandbyApiSetting() {
    return standbyPolicy.getApi();
}

std::string SystemControl::GetSettingByWord(const std::string& word) {
    if (const auto* field = recordTable<SystemSetting>().findTextWord(word))
        return field->access.get(systemSettings.get());
    if (const auto* field = recordTable<StandbyApiSetting>().findTextWord(word))
        return field->access.get(standbyPolicy.getApi());
    return "";
}

bool SystemControl::AudioSignalDetectEnabled() {
    return standbyPolicy.signalSense();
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
    Tools::DeleteUser(accounts.user.get().username);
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
