// The standby and trigger setters: from a table of starting policies, trigger input levels and
// power states, what each stores, which standby mode the text protocol gets, and which power
// requests, mutes and countdown changes reach the power manager.
#include <algorithm>
#include <functional>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "foundation/settingtables.h"
#include "hubfakes.h"

namespace {

using hubfakes::Calls;
using hubfakes::HubTest;
using hubfakes::only;
using hubfakes::TriggerInput;

// The members share one type and are filled by position, so two swapped values in a table entry
// would compile and start the case from another policy.
struct Policy {
    const char* trigger;
    const char* operation;
    const char* networkStandby;
    const char* lowPowerStandby;
    const char* audioSignalDetect;
};

// start() puts a case in place through SQL and a reload, not through the setters under test.
// stored() and held() then read the same "table.column" from the two places a setter has to keep
// in step: the database and the hub's record.
class StandbyTest : public HubTest {
protected:
    // The policy in the database, as a start-up loads it, with the auto-standby pair it implies,
    // the standby times of a new device and a standby mode no setter writes.
    void start(const Policy& policy, bool active, bool powered) {
        // Either standby being enabled switches auto-standby on: kEcoTriggerOn has network standby
        // disabled and low-power standby enabled, which gives "enabled" and, below, a time of 30.
        const std::string autostandby = std::string(policy.networkStandby) == "enabled" ||
                                                std::string(policy.lowPowerStandby) == "enabled"
                                            ? "enabled"
                                            : "disabled";
        const std::string time = std::string(policy.networkStandby) == "enabled" ? "15" : "30";
        const std::map<std::string, std::string> values = {
            {"systemsetting.trigger", policy.trigger},
            {"systemsetting.trigger_operation", policy.operation},
            {"systemsetting.autostandby", autostandby},
            {"systemsetting.autostandby_time", time},
            {"standby_settings.network_standby", policy.networkStandby},
            {"standby_settings.network_standby_time", "15"},
            {"standby_settings.low_power_standby", policy.lowPowerStandby},
            {"standby_settings.low_power_standby_time", "30"},
            {"standby_settings.audio_signal_detect", policy.audioSignalDetect},
            {"standby_api_settings.stbymode", "-"},
        };
        for (const auto& [name, value] : values)
            store(name, value);
        // The values were written past the hub, so its record is stale until this load; without it
        // a setter would compare against the policy of the case before.
        hub.LoadSettings();
        // Level 0 is the active one for a contact of type "no". The contact type is not written
        // here, so the cases rely on the one the database already holds.
        trigger.set(active ? 0 : 1);
        hardware->powered = powered;
        // Cleared last, so that what the set-up may have recorded does not count as the setter's
        // doing.
        calls.clear();
    }

    // "table.column" takes the value in the database.
    void store(const std::string& name, const std::string& value) {
        // The name needs its dot, and the value no apostrophe, as it is put between quotes
        // unescaped. The UPDATE has no WHERE and sets the column in the whole table, which suits
        // settings tables of one row.
        const size_t dot = name.find('.');
        settingsdb::exec("UPDATE " + name.substr(0, dot) + " SET " + name.substr(dot + 1) + " = '" +
                         value + "';");
    }

    // The hub's record of "table.column".
    std::string held(const std::string& name) {
        const size_t dot = name.find('.');
        const std::string table = name.substr(0, dot);
        const std::string column = name.substr(dot + 1);
        if (table == "systemsetting")
            return recordTable<SystemSetting>().find(column)->access.get(
                hub.faces().device.GetSystemSetting());
        if (table == "standby_settings")
            return recordTable<StandbySetting>().find(column)->access.get(
                hub.faces().standby.GetStandbySetting());
        // Any other table name ends here and is read as standby_api_settings, through the word the
        // text protocol uses for the field instead of through a record.
        return hub.faces().standby.GetSettingByWord(
            recordTable<StandbyApiSetting>().find(column)->textWord);
    }

    std::string stored(const std::string& name) {
        const size_t dot = name.find('.');
        return settingsdb::cell("SELECT " + name.substr(dot + 1) + " FROM " + name.substr(0, dot));
    }

    // The order of the calls stays part of the comparison, while other recorded hardware writes
    // are left out and can't disturb a case.
    Calls powerCalls() {
        return only(calls, {"sendEvent", "deviceMute", "armCountdown", "disarmCountdown"});
    }

    TriggerInput trigger;
};

const Policy kNetTriggerOff{"off", "network_standby", "enabled", "disabled", "enabled"};
const Policy kNetTriggerOn{"on", "network_standby", "enabled", "disabled", "disabled"};
const Policy kMuteTriggerOn{"on", "mute", "enabled", "disabled", "disabled"};
const Policy kEcoTriggerOn{"on", "low_power_standby", "disabled", "enabled", "disabled"};
// The operation is low-power standby while that standby itself is disabled and network standby
// enabled. With the trigger off the operation is dormant, and switching the trigger on has to
// bring all of kEcoOn about.
const Policy kEcoTriggerOff{"off", "low_power_standby", "enabled", "disabled", "enabled"};

constexpr bool kActive = true;
constexpr bool kInactive = false;
constexpr bool kPowered = true;
constexpr bool kOff = false;

const char* const kStop = "disarmCountdown";
// The countdown armed for the auto-standby time of 15 or 30 minutes.
const char* const kArm15 = "armCountdown 900";
const char* const kArm30 = "armCountdown 1800";

// Everything a low-power standby switched on implies.
const std::map<std::string, std::string> kEcoOn = {
    {"standby_settings.low_power_standby", "enabled"},
    {"standby_settings.network_standby", "disabled"},
    {"standby_settings.audio_signal_detect", "disabled"},
    {"systemsetting.autostandby", "enabled"},
    {"systemsetting.autostandby_time", "30"},
};

// Adds to a copy, so kEcoOn stays as it is for the next case. insert keeps an entry that is
// already there: with(kEcoOn, ...) can add "systemsetting.trigger", but a second
// "systemsetting.autostandby" in more would be dropped without notice.
std::map<std::string, std::string> with(std::map<std::string, std::string> values,
                                        const std::map<std::string, std::string>& more) {
    values.insert(more.begin(), more.end());
    return values;
}

TEST_F(StandbyTest, EachSetterStoresItsTiedValuesAndActsOnTheUnitAtOnce) {
    // stored names just the values worth checking in a case, and a column left out is not checked.
    // calls is the whole list: an empty one demands that no power call was made.
    struct Case {
        const char* what;
        Policy policy;
        bool active;
        bool powered;
        std::function<int(SystemControl&)> call;
        // The setters differ in what they return: SetTriggerOperation gives 1 for a change and 0
        // for none, SetTrigger 0 for both, and the network and low-power standby setters 0 for a
        // change and -1 for none.
        int result;
        std::map<std::string, std::string> stored;
        // "-": the standby mode is left alone.
        const char* stbymode;
        // The order matters. Leaving mute for network standby unmutes before it sends event 0;
        // going to mute on a unit that is off sends event 1 before it mutes.
        Calls calls;
    };
    // The returned function copies the pointer to the literal, so it outlives this helper and can
    // run later, after start() has set up its case.
    const auto operation = [](const char* value) {
        return [value](SystemControl& h) { return h.faces().standby.SetTriggerOperation(value); };
    };
    // For network standby the input level and the power state choose the request when the trigger
    // goes on: active and powered gives event 0, inactive and powered event 1, active and off
    // none. Switching the trigger off undoes the operation: under mute it sends deviceMute 0, and
    // under low-power standby it disables that standby and, with network standby disabled too,
    // stops the countdown.
    const auto triggerTo = [](const char* value) {
        return [value](SystemControl& h) { return h.faces().standby.SetTrigger(value); };
    };
    // Network standby and a low-power trigger exclude each other. Enabling the first from
    // kEcoTriggerOn turns the trigger and low-power standby off and moves the time from 30 to 15,
    // so the running countdown is stopped before the one of 900 seconds is armed.
    const auto network = [](const char* value) {
        return [value](SystemControl& h) { return h.faces().standby.SetNetworkStandby(value); };
    };
    // Enabling low-power standby brings the whole of kEcoOn. The action depends on the unit:
    // inactive and powered restarts the countdown at 1800, inactive and off sends event 1, active
    // and powered sends event 2, active and off does nothing.
    const auto lowPower = [](const char* value) {
        return [value](SystemControl& h) { return h.faces().standby.SetLowPowerStandby(value); };
    };
    // Where the mode is written it follows the two standbys after the change: "Net" with network
    // standby enabled, "Eco" with low-power standby enabled, "Off" with neither. A setter called
    // with the value in force leaves "-" and makes no power call.
    const Case cases[] = {
        {"operation network standby after mute, input active",
         kMuteTriggerOn,
         kActive,
         kOff,
         operation("network_standby"),
         1,
         {{"systemsetting.trigger_operation", "network_standby"}},
         "Net",
         {"deviceMute 0", "sendEvent 0"}},
        {"operation low power standby, trigger off but input active",
         kNetTriggerOff,
         kActive,
         kPowered,
         operation("low_power_standby"),
         1,
         with(kEcoOn, {{"systemsetting.trigger_operation", "low_power_standby"},
                       {"systemsetting.trigger", "off"}}),
         "Eco",
         {kStop, kArm30, "sendEvent 2"}},
        {"operation mute, input active",
         kNetTriggerOn,
         kActive,
         kOff,
         operation("mute"),
         1,
         {{"systemsetting.trigger_operation", "mute"}},
         "Net",
         {"sendEvent 1", "deviceMute 1"}},
        {"operation away from low power standby, input inactive",
         kEcoTriggerOn,
         kInactive,
         kPowered,
         operation("mute"),
         1,
         {{"standby_settings.low_power_standby", "disabled"},
          {"systemsetting.autostandby", "disabled"}},
         "Off",
         {}},
        {"operation already in force",
         kMuteTriggerOn,
         kActive,
         kPowered,
         operation("mute"),
         0,
         {},
         "-",
         {}},

        {"trigger on, network standby, active, powered",
         kNetTriggerOff,
         kActive,
         kPowered,
         triggerTo("on"),
         0,
         {{"systemsetting.trigger", "on"}},
         "Net",
         {"sendEvent 0"}},
        {"trigger on, low power standby, active, powered",
         kEcoTriggerOff,
         kActive,
         kPowered,
         triggerTo("on"),
         0,
         with(kEcoOn, {{"systemsetting.trigger", "on"}}),
         "Eco",
         {kStop, kArm30, "sendEvent 2"}},
        {"trigger on, mute, active, powered",
         {"off", "mute", "enabled", "disabled", "disabled"},
         kActive,
         kPowered,
         triggerTo("on"),
         0,
         {},
         "Net",
         {"deviceMute 1"}},
        {"trigger on, network standby, active, off",
         kNetTriggerOff,
         kActive,
         kOff,
         triggerTo("on"),
         0,
         {},
         "Net",
         {}},
        {"trigger on, network standby, inactive, powered",
         kNetTriggerOff,
         kInactive,
         kPowered,
         triggerTo("on"),
         0,
         {},
         "Net",
         {"sendEvent 1"}},
        {"trigger off, network standby, off",
         kNetTriggerOn,
         kActive,
         kOff,
         triggerTo("off"),
         0,
         {{"systemsetting.trigger", "off"}, {"standby_settings.low_power_standby", "disabled"}},
         "Net",
         {"sendEvent 1"}},
        {"trigger off, mute",
         kMuteTriggerOn,
         kInactive,
         kPowered,
         triggerTo("off"),
         0,
         {},
         "Net",
         {"deviceMute 0"}},
        {"trigger off, low power standby without network standby",
         kEcoTriggerOn,
         kActive,
         kPowered,
         triggerTo("off"),
         0,
         {{"standby_settings.low_power_standby", "disabled"},
          {"systemsetting.autostandby", "disabled"}},
         "Off",
         {kStop}},
        {"trigger already on", kNetTriggerOn, kInactive, kPowered, triggerTo("on"), 0, {}, "-", {}},

        {"network standby disabled",
         kNetTriggerOff,
         kInactive,
         kPowered,
         network("disabled"),
         0,
         {{"standby_settings.network_standby", "disabled"},
          {"standby_settings.audio_signal_detect", "disabled"},
          {"systemsetting.autostandby", "disabled"},
          {"systemsetting.autostandby_time", "15"}},
         "Off",
         {kStop, "sendEvent 1"}},
        {"network standby enabled over a low power standby trigger",
         kEcoTriggerOn,
         kInactive,
         kPowered,
         network("enabled"),
         0,
         {{"systemsetting.trigger", "off"},
          {"standby_settings.low_power_standby", "disabled"},
          {"standby_settings.network_standby", "enabled"},
          {"systemsetting.autostandby", "enabled"},
          {"systemsetting.autostandby_time", "15"}},
         "Net",
         {kStop, kArm15}},
        {"network standby unchanged",
         kNetTriggerOff,
         kInactive,
         kPowered,
         network("enabled"),
         -1,
         {},
         "-",
         {}},

        {"low power standby, inactive, powered",
         kNetTriggerOff,
         kInactive,
         kPowered,
         lowPower("enabled"),
         0,
         with(kEcoOn, {{"systemsetting.trigger", "on"},
                       {"systemsetting.trigger_operation", "low_power_standby"}}),
         "Eco",
         {kStop, kArm30}},
        {"low power standby, inactive, off",
         kNetTriggerOff,
         kInactive,
         kOff,
         lowPower("enabled"),
         0,
         kEcoOn,
         "Eco",
         {"sendEvent 1"}},
        {"low power standby, active, powered",
         kNetTriggerOff,
         kActive,
         kPowered,
         lowPower("enabled"),
         0,
         kEcoOn,
         "Eco",
         {"sendEvent 2"}},
        {"low power standby, active, off",
         kNetTriggerOff,
         kActive,
         kOff,
         lowPower("enabled"),
         0,
         kEcoOn,
         "Eco",
         {}},
        {"low power standby unchanged",
         kEcoTriggerOn,
         kInactive,
         kPowered,
         lowPower("enabled"),
         -1,
         {},
         "-",
         {}},
        {"low power standby disabled",
         kEcoTriggerOn,
         kActive,
         kPowered,
         lowPower("disabled"),
         0,
         {{"systemsetting.trigger", "off"},
          {"standby_settings.low_power_standby", "disabled"},
          {"systemsetting.autostandby", "disabled"}},
         "Off",
         {}},
        {"audio signal detect over a low power standby trigger",
         kEcoTriggerOn,
         kInactive,
         kPowered,
         [](SystemControl& h) { return h.faces().standby.SetAudioSignalDetect("enabled"); },
         0,
         {{"standby_settings.audio_signal_detect", "enabled"}, {"systemsetting.trigger", "off"}},
         "-",
         {}},
    };
    // One hub serves the whole table; start() writes the policy, level and power state anew, so
    // that a case doesn't build on the result of the one before.
    for (const Case& c : cases) {
        start(c.policy, c.active, c.powered);
        EXPECT_EQ(c.result, c.call(hub)) << c.what;
        for (const auto& [name, value] : c.stored) {
            EXPECT_EQ(value, stored(name)) << c.what << ": " << name;
            EXPECT_EQ(value, held(name)) << c.what << ": " << name;
        }
        EXPECT_EQ(c.stbymode, stored("standby_api_settings.stbymode")) << c.what;
        EXPECT_EQ(c.stbymode, hub.faces().standby.GetStandbyApiMode()) << c.what;
        EXPECT_EQ(c.calls, powerCalls()) << c.what;
    }
}

TEST_F(StandbyTest, CountdownTimesChangeTheRunningCountdownAndStoreOnlyTheirOwnColumn) {
    start(kNetTriggerOff, kInactive, kPowered);
    // Network standby is enabled in this policy, so its time also becomes the auto-standby time
    // the hub holds, 20, while the system row in the database keeps 15.
    EXPECT_EQ(0, hub.faces().standby.SetNetworkStandbyTime("20"));
    EXPECT_EQ("20", stored("standby_settings.network_standby_time"));
    EXPECT_EQ("15", stored("systemsetting.autostandby_time"));
    EXPECT_EQ("20", hub.faces().device.GetSystemSetting().autostandby_time);
    // Low-power standby is off: its time is only stored.
    EXPECT_EQ(0, hub.faces().standby.SetLowPowerStandbyTime("45"));
    EXPECT_EQ("45", stored("standby_settings.low_power_standby_time"));
    // The board's input-detect keys show a signal: the countdown stays disarmed.
    EXPECT_EQ((Calls{kStop}), powerCalls());

    calls.clear();
    // Times are compared as numbers: "020" equals the 20 held, so it counts as no change and
    // returns 0, while 25 returns 1.
    EXPECT_EQ(0, hub.faces().standby.SetAutoStandbyTime("020"));
    EXPECT_EQ(1, hub.faces().standby.SetAutoStandbyTime("25"));
    EXPECT_EQ("25", stored("systemsetting.autostandby_time"));
    EXPECT_EQ(0, hub.faces().standby.SetAutoStandby("disabled"));
    EXPECT_EQ("disabled", stored("systemsetting.autostandby"));
    EXPECT_EQ((Calls{kStop, kStop}), powerCalls());

    const LogCapture lines;
    // A text that is no number returns 0, the same as an unchanged time, so the error line is what
    // tells the two apart.
    EXPECT_EQ(0, hub.faces().standby.SetAutoStandbyTime("soon"));
    EXPECT_TRUE(lines.has("error", "failed to SetAutoStandbyTime, not a number: soon"));

    // A held time that is no number (a restored file may hold anything) is replaced.
    StandbySetting restored = hub.faces().standby.GetStandbySetting();
    restored.network_standby_time = "later";
    ASSERT_EQ(0, restoreSection(restored));
    hub.LoadSettings();
    // The restored network standby time turns up as the auto-standby time once loaded, although
    // the setters stored 25 in that column before.
    ASSERT_EQ("later", hub.faces().device.GetSystemSetting().autostandby_time);
    EXPECT_EQ(1, hub.faces().standby.SetAutoStandbyTime("30"));
    EXPECT_EQ("30", stored("systemsetting.autostandby_time"));
    EXPECT_TRUE(lines.has("debug", "held autostandby_time \"later\" is not a number"));
}

// The signal reports come 100 times a second and read the policy as it is held: a change
// stored between two reports decides the second.
TEST_F(StandbyTest, EachSignalReportFollowsThePolicyAsStoredThen) {
    start(kNetTriggerOff, kInactive, kOff);
    daemonBoardHub().policy.SignalReport(true);
    // The second report repeats both calls: reports aren't compared with the one before, so a
    // signal that lasts keeps acting while the state is the same.
    daemonBoardHub().policy.SignalReport(true);
    EXPECT_EQ((Calls{"sendEvent 1", kStop, "sendEvent 1", kStop}), powerCalls());

    ASSERT_EQ(0, hub.faces().standby.SetAudioSignalDetect("disabled"));
    calls.clear();
    daemonBoardHub().policy.SignalReport(true);
    // With detection disabled the signal no longer sends event 1 but still stops the countdown.
    EXPECT_EQ((Calls{kStop}), powerCalls());

    // A restored section reaches the reports as a setter's change does.
    StandbySetting restored = hub.faces().standby.GetStandbySetting();
    restored.audio_signal_detect = "enabled";
    // No LoadSettings follows here: restoring alone has to bring the change to the next report.
    ASSERT_EQ(0, restoreSection(restored));
    calls.clear();
    daemonBoardHub().policy.SignalReport(true);
    EXPECT_EQ((Calls{"sendEvent 1", kStop}), powerCalls());
}

// Each field of a policy table's record is named there at most once, each field of the standby
// records exactly once, and the system row's table names its trigger and standby fields: no
// stored policy field goes without saying how it reaches the unit.
template <class Record>
std::map<std::string, int> policyNames() {
    std::map<std::string, int> named;
    for (const auto& field : recordTable<Record>().fields) {
        // Adding 0 also creates the entry, so a field that no reach names is in the result with a
        // count of 0 and can fail the callers' checks instead of being absent from them.
        for (const auto& reach : SystemControl::policyReaches<Record>())
            named[field.column] += reach.names(field.access.text()) ? 1 : 0;
    }
    size_t fields = 0;
    for (const auto& reach : SystemControl::policyReaches<Record>())
        fields += reach.fields.size();
    // Catches what the counts can't show: an entry that lists one field twice adds 2 to fields but
    // counts as 1 column, and a field the record does not have adds 1 with no column to match.
    EXPECT_EQ(fields, static_cast<size_t>(std::count_if(
                          named.begin(), named.end(), [](const auto& n) { return n.second > 0; })));
    return named;
}

TEST(PolicyReachTest, NamesEveryPolicyFieldOnce) {
    for (const auto& [column, count] : policyNames<StandbySetting>())
        EXPECT_EQ(1, count) << column;
    for (const auto& [column, count] : policyNames<StandbyApiSetting>())
        EXPECT_EQ(1, count) << column;
    const std::map<std::string, int> system = policyNames<SystemSetting>();
    // at() throws for a column the record does not have, so a renamed field fails here and is not
    // passed over.
    for (const char* column : {"trigger_mode", "trigger_operation", "trigger", "autostandby",
                               "autostandby_time", "audio_signal_detect_level"})
        EXPECT_EQ(1, system.at(column)) << column;
    for (const auto& [column, count] : system)
        EXPECT_LE(count, 1) << column;
}

TEST_F(StandbyTest, TheTriggerInputIsJudgedByItsContactType) {
    // A contact of type "no" is active at level 0 and one of type "nc" at level 1. With "off",
    // level 0, which would be active under "no", counts as inactive.
    const struct {
        const char* mode;
        int level;
        int active;
    } cases[] = {{"no", 0, 1}, {"no", 1, 0}, {"nc", 1, 1}, {"nc", 0, 0}, {"off", 0, 0}};
    for (const auto& c : cases) {
        store("systemsetting.trigger_mode", c.mode);
        store("systemsetting.trigger", "on");
        // With the trigger on and mute as its operation, the mute answer has to follow the input,
        // and the standby answer stays 0 even while the input is active.
        store("systemsetting.trigger_operation", "mute");
        hub.LoadSettings();
        trigger.set(c.level);
        EXPECT_EQ(c.active, hub.TriggerInputActive()) << c.mode << c.level;
        EXPECT_EQ(c.active, hub.TriggerMuteActive()) << c.mode << c.level;
        EXPECT_EQ(0, hub.faces().standby.TriggerStandbyActive()) << c.mode << c.level;
    }
}

}  // namespace
