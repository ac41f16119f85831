/*
 * Decides when the unit goes to standby, and carries out power off, reboot, reset and changes of
 * the Dante card. A policy setter stores its field, directly or through a PolicyEdit that may
 * change several records, and then calls reachPolicy. That looks the field up in the policyReaches
 * tables and, if its row names a cause, runs the standby decision on the states before and after.
 * Setters whose field can lead to a decision hold policyMutex from the first read to that
 * decision. The same tables name the steps that reapplyPolicy repeats at power-on.
 */
#include "control/systemcontrol.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <mutex>
#include <optional>

#include "control/constants.h"
#include "foundation/logging.h"
#include "foundation/settingtables.h"
#include "foundation/settingwords.h"
#include "foundation/shellcommand.h"
#include "foundation/sqlite3base.h"
#include "foundation/textnumber.h"
#include "foundation/tools.h"

namespace {

// A standby time: minutes, read by their leading whole number.
bool isMinutes(const char* setter, const std::string& minutes) {
    // The number itself is dropped; only whether the text starts with one matters here. "15 min"
    // passes and is stored as typed.
    int value = 0;
    if (parseLeadingInt(minutes, value))
        return true;
    LOG_ERROR("failed to %s, not a number: %s", setter, minutes.c_str());
    return false;
}

}  // namespace

// Starts an edit from the present records. The caller holds policyMutex from here to the commit,
// so that another setter holding it cannot change a record in between.
PolicyEdit SystemControl::policyEdit() {
    return PolicyEdit(systemSettings.record(), standbyPolicy.standby(), standbyPolicy.api());
}

// For setters that store a field directly and keep no earlier copy. Both system records are the
// present one, so the states before and after are equal and only the cause tells the decision what
// happened.
PolicyStep SystemControl::heldPolicy() {
    const SystemSetting system = systemSettings.get();
    return {system, system, standbyPolicy.getStandby()};
}

// In each row the first entry is the cause to decide on once the field is stored, the second a
// step to repeat at power-on. An empty pair means that storing is enough, because the value is
// read when it is needed. The trigger row is the one with a power-on step.
template <>
const std::vector<SystemControl::PolicyReach<SystemSetting>>&
SystemControl::policyReaches<SystemSetting>() {
    using R = SystemSetting;
    static const std::vector<PolicyReach<R>> table = {
        // Its callers reconsider the trigger (ReconsiderTrigger) once they have answered.
        {{&R::trigger_mode}, {std::nullopt, nullptr}},
        {{&R::trigger_operation}, {StandbyCause::TriggerOperationStored, nullptr}},
        {{&R::trigger}, {StandbyCause::TriggerStored, &SystemControl::applyTriggerMuteAtPowerOn}},
        {{&R::autostandby}, {StandbyCause::CountdownFieldStored, nullptr}},
        {{&R::autostandby_time}, {StandbyCause::CountdownFieldStored, nullptr}},
        // Read by the signal watch of a unit powered off.
        {{&R::audio_signal_detect_level}, {std::nullopt, nullptr}},
    };
    return table;
}

// Each standby switch has a cause of its own, while the two times share the countdown's cause with
// the auto-standby fields.
template <>
const std::vector<SystemControl::PolicyReach<StandbySetting>>&
SystemControl::policyReaches<StandbySetting>() {
    using R = StandbySetting;
    static const std::vector<PolicyReach<R>> table = {
        {{&R::network_standby}, {StandbyCause::NetworkStandbyStored, nullptr}},
        // The times change a running countdown only while their standby is enabled; their
        // setters hold the auto-standby pair for it.
        {{&R::network_standby_time}, {StandbyCause::CountdownFieldStored, nullptr}},
        {{&R::low_power_standby}, {StandbyCause::LowPowerStandbyStored, nullptr}},
        {{&R::low_power_standby_time}, {StandbyCause::CountdownFieldStored, nullptr}},
        // Read when a signal starts while the unit is off.
        {{&R::audio_signal_detect}, {std::nullopt, nullptr}},
    };
    return table;
}

template <>
const std::vector<SystemControl::PolicyReach<StandbyApiSetting>>&
SystemControl::policyReaches<StandbyApiSetting>() {
    using R = StandbyApiSetting;
    static const std::vector<PolicyReach<R>> table = {
        // Read by the text commands' power switch.
        {{&R::pwctrl}, {std::nullopt, nullptr}},
        {{&R::stbymode}, {std::nullopt, nullptr}},
    };
    return table;
}

// Call it after the store. The two states differ only in the system record: the standby record
// used for both is the one after the change, so a changed standby switch shows in the cause and
// not in a comparison of the states.
template <class Record>
void SystemControl::reachPolicy(std::string Record::*field, const PolicyStep& step) {
    for (const PolicyReach<Record>* reach :
         PolicyReach<Record>::of(policyReaches<Record>(), {field})) {
        if (reach->how.now)
            decideAndRun(*reach->how.now, StandbyPolicyState::of(step.before, step.standby),
                         StandbyPolicyState::of(step.system, step.standby));
    }
}

namespace {

// The power-on steps of a record's policy fields, in the table's order.
template <class Record>
void reapplyPolicyOf(SystemControl& hub) {
    for (const SystemControl::PolicyReach<Record>& reach : SystemControl::policyReaches<Record>()) {
        // Rows without a power-on step are passed over; calling through a null member pointer
        // would be undefined.
        if (reach.how.atPowerOn)
            (hub.*reach.how.atPowerOn)();
    }
}

}  // namespace

void SystemControl::reapplyPolicy() {
    reapplyPolicyOf<SystemSetting>(*this);
    reapplyPolicyOf<StandbySetting>(*this);
    reapplyPolicyOf<StandbyApiSetting>(*this);
}

// The mode decides which input level counts as active: level 0 for No, level 1 for Nc. A held mode
// that is neither word makes the trigger inactive at any level.
int SystemControl::TriggerInputActive() {
    const std::optional<TriggerMode> mode =
        wordOf<TriggerMode>(systemSettings.field(&SystemSetting::trigger_mode));
    const int level = Tools::ReadTriggerIn();
    if (mode == TriggerMode::No)
        return level == 0 ? 1 : 0;
    if (mode == TriggerMode::Nc)
        return level == 1 ? 1 : 0;
    return 0;
}

// The input is read only when the trigger is armed for standby; TriggerMuteActive does the same
// for muting.
int SystemControl::TriggerStandbyActive() {
    return systemSettings.triggerArmedForStandby() ? TriggerInputActive() : 0;
}

int SystemControl::TriggerMuteActive() {
    return systemSettings.triggerArmedFor(TriggerOperation::Mute) ? TriggerInputActive() : 0;
}

// Catches an input that was already active before the unit was powered on.
void SystemControl::applyTriggerMuteAtPowerOn() {
    if (TriggerMuteActive()) {
        LOG_INFO("the trigger function is triggered when poweron");
        ReconsiderTrigger();
    }
}

int SystemControl::SetTriggerMode(const std::string& mode) {
    // The mode may be typed in capitals ("NO"); it is stored in small letters.
    const std::string stored = Tools::ToLower(mode);
    const bool capitals =
        std::all_of(mode.begin(), mode.end(), [](unsigned char c) { return std::isupper(c) != 0; });
    const std::optional<TriggerMode> word = wordOf<TriggerMode>(stored);
    // The word must be wholly small or wholly capital: "no" and "NO" pass, while "No" is refused
    // because it differs from its small form and is not all capitals. A refused mode gives 0, as a
    // stored one does.
    if (!word || (mode != stored && !capitals))
        return 0;
    std::lock_guard<std::mutex> lock(policyMutex);
    LOG_INFO("set trigger mode : %s", mode.c_str());
    if (!systemSettings.store(&SystemSetting::trigger_mode, textOf(*word)))
        return kNotStored;
    reachPolicy(&SystemSetting::trigger_mode, heldPolicy());
    return 0;
}

// Gives 1 only for a stored change; an unknown word and the operation already held both give 0.
int SystemControl::SetTriggerOperation(const std::string& operation) {
    const std::optional<TriggerOperation> word = wordOf<TriggerOperation>(operation);
    if (!word)
        return 0;
    std::lock_guard<std::mutex> lock(policyMutex);
    PolicyEdit edit = policyEdit();
    if (operation == edit.system().trigger_operation)
        return 0;
    LOG_INFO("set trigger operation : %s", operation.c_str());
    edit.triggerOperation(*word);
    if (!edit.commit())
        return kNotStored;
    reachPolicy(&SystemSetting::trigger_operation, edit.step());
    return 1;
}

int SystemControl::SetTrigger(const std::string& value) {
    LOG_DEBUG("set trigger : %s", value.c_str());
    std::lock_guard<std::mutex> lock(policyMutex);
    PolicyEdit edit = policyEdit();
    // The value already held ends here, so repeating it runs no new standby decision.
    if (edit.system().trigger == value)
        return 0;
    edit.trigger(value);
    if (!edit.commit())
        return kNotStored;
    reachPolicy(&SystemSetting::trigger, edit.step());
    return 0;
}

int SystemControl::SetNetworkStandby(const std::string& value) {
    const std::optional<Switch> word = wordOf<Switch>(value);
    if (!word)
        return -1;
    std::lock_guard<std::mutex> lock(policyMutex);
    PolicyEdit edit = policyEdit();
    // The edit may refuse the switch. Nothing has been committed by then, so the held records stay
    // as they were.
    if (!edit.networkStandby(*word))
        return -1;
    if (!edit.commit())
        return kNotStored;
    reachPolicy(&StandbySetting::network_standby, edit.step());
    return 0;
}

// With ModeFollows::Always, disabling low-power standby also stores the standby mode "Off", and
// the result is then that of the mode. Only a failed store of the switch keeps the mode from
// following. The call above has released policyMutex by the time the mode is stored.
int SystemControl::SetLowPowerStandby(const std::string& value, ModeFollows follows) {
    const int result = SetLowPowerStandby(value);
    if (follows == ModeFollows::Always && wordOf<Switch>(value) == Switch::Disabled &&
        result != kNotStored)
        return SetStandbyApiMode("Off");
    return result;
}

int SystemControl::SetLowPowerStandby(const std::string& value) {
    const std::optional<Switch> word = wordOf<Switch>(value);
    if (!word)
        return -1;
    std::lock_guard<std::mutex> lock(policyMutex);
    PolicyEdit edit = policyEdit();
    if (!edit.lowPowerStandby(*word))
        return -1;
    if (!edit.commit())
        return kNotStored;
    reachPolicy(&StandbySetting::low_power_standby, edit.step());
    return 0;
}

// Sets the mode and the standby switches that go with it in one commit. Eco enables low-power
// standby and makes no edit to network standby, Net does the reverse, and any other mode disables
// both.
int SystemControl::SetStandbyMode(const std::string& mode) {
    const std::optional<StandbyMode> word = wordOf<StandbyMode>(mode);
    if (!word)
        return -1;
    std::lock_guard<std::mutex> lock(policyMutex);
    PolicyEdit edit = policyEdit();
    edit.set(&StandbyApiSetting::stbymode, mode);
    // False when the mode leaves this switch alone or the edit refuses it; either way the mode is
    // still stored and the decision for this switch is skipped below.
    const bool lowPower =
        word != StandbyMode::Net &&
        edit.lowPowerStandby(word == StandbyMode::Eco ? Switch::Enabled : Switch::Disabled);
    const bool network =
        word != StandbyMode::Eco &&
        edit.networkStandby(word == StandbyMode::Net ? Switch::Enabled : Switch::Disabled);
    if (!edit.commit())
        return kNotStored;
    // The decisions wait until the commit has succeeded, low power before network when both
    // switches were edited.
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
    if (wordOf<Switch>(standbyPolicy.getStandby().network_standby) != Switch::Enabled)
        return 0;
    // hold changes the record in use without storing it, so the decision below sees auto-standby
    // enabled with the new length. With "30" the countdown is decided on 30 minutes while the
    // stored pair keeps its old values.
    systemSettings.hold(&SystemSetting::autostandby, textOf(Switch::Enabled));
    systemSettings.hold(&SystemSetting::autostandby_time, minutes);
    reachPolicy(&StandbySetting::network_standby_time, heldPolicy());
    return 0;
}

// Works like SetNetworkStandbyTime, except that only the time is held: the auto-standby switch is
// left as it is.
int SystemControl::SetLowPowerStandbyTime(const std::string& minutes) {
    if (!isMinutes("SetLowPowerStandbyTime", minutes))
        return -1;
    std::lock_guard<std::mutex> lock(policyMutex);
    if (!standbyPolicy.store(&StandbySetting::low_power_standby_time, minutes))
        return kNotStored;
    if (wordOf<Switch>(standbyPolicy.getStandby().low_power_standby) != Switch::Enabled)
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

// Gives 1 only when a new time was stored. A text that is no number, a time outside the rule and
// an unchanged time give 0, where the network and low-power setters answer -1 for a text that is
// no number.
int SystemControl::SetAutoStandbyTime(const std::string& minutes) {
    std::lock_guard<std::mutex> lock(policyMutex);
    const std::string current = systemSettings.field(&SystemSetting::autostandby_time);
    int wanted = 0;
    if (!isMinutes("SetAutoStandbyTime", minutes))
        return 0;
    parseLeadingInt(minutes, wanted);
    // A held time that is no number (a restored file may hold anything) is replaced.
    int present = 0;
    // Kept apart from the number because present starts at 0: without it, an unreadable held time
    // could pass for a held 0.
    const bool presentRead = parseLeadingInt(current, present);
    if (!presentRead)
        LOG_DEBUG("held autostandby_time \"%s\" is not a number", current.c_str());
    const FieldRule& rule =
        recordTable<SystemSetting>().find(&SystemSetting::autostandby_time)->rule;
    // Compared as numbers, so "020" after "20" is no change and the held text stays.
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
    // The row of this field names no cause, so no standby decision is run here.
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

// The system record is searched first, so a word known to both tables gives the system value. An
// unknown word gives an empty text.
std::string SystemControl::GetSettingByWord(const std::string& word) {
    if (const auto* field = recordTable<SystemSetting>().findTextWord(word))
        return field->access.get(systemSettings.get());
    if (const auto* field = recordTable<StandbyApiSetting>().findTextWord(word))
        return field->access.get(standbyPolicy.getApi());
    return "";
}

// links.power must be set before this is called; it is used without the test that the Dante link
// gets.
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
    // The unit is powered off before the reboot command starts, and only the result of that
    // command is returned.
    powerControlInterface(0);
    return runShellCommand(kRebootCommand);
}

// Powers off, removes the user and clears the stored data before the reboot, so that the restart
// begins from the cleared state. A failed reboot is logged, and the result is 0 all the same.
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

// On plugging in, the Dante link hears of the card first, then the card state is looked up, and
// only then is the link started. Unplugging does not look up the card state again.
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
    // Calls notifyWebGroup directly, so a logged-in web user sees the change even with
    // broadcasting switched off.
    notifyWebGroup(Concern::System);
}

void SystemControl::UpdateDanteCardState() {
    // "2" stands for an inserted card; no card and no Dante link both give "1".
    const char* card = links.dante && links.dante->IsCardInserted() ? "2" : "1";
    device.write([&](DeviceState& state) { state.danteCard = card; });
}
