// The power, standby and trigger commands: what each line answers on the asking and on another
// connection, what it pushes to the web page, what it stores and what reaches the power manager.
// Reboot and factory reset run on the whole program (tests/e2e/test_commands_power.py).
#include <gtest/gtest.h>

#include "commandtest.h"
#include "foundation/settingtables.h"

namespace {

using commandtest::Calls;
using commandtest::Case;
using commandtest::CommandTest;

// Each query selects a single column, so the result compares with one text. A table row gives the
// query followed by the text expected in the database once its command has run.
constexpr const char* kStbyMode = "SELECT stbymode FROM standby_api_settings";
// The standby kinds are columns of standby_settings while the mode is kept in
// standby_api_settings, so a change of mode writes two tables.
constexpr const char* kNetworkStandby = "SELECT network_standby FROM standby_settings";
constexpr const char* kLowPowerStandby = "SELECT low_power_standby FROM standby_settings";
constexpr const char* kNetworkTime = "SELECT network_standby_time FROM standby_settings";
constexpr const char* kLowPowerTime = "SELECT low_power_standby_time FROM standby_settings";
constexpr const char* kTrigger = "SELECT trigger FROM systemsetting";
constexpr const char* kTriggerMode = "SELECT trigger_mode FROM systemsetting";
// The operation is stored under longer words than the command takes: net is stored as
// network_standby and eco as low_power_standby, while mute stays mute.
constexpr const char* kTriggerOperation = "SELECT trigger_operation FROM systemsetting";

// The rows build on each other and cannot be reordered. PWOFF stands three times, and the StbyMode
// row before it decides its outcome: Net asks for event 0, Eco for event 2, and Off refuses with a
// reply to the asker alone and no call.
TEST_F(CommandTest, PowerCommandsFollowTheStandbyMode) {
    // A row reads: the line typed, the asker's reply, what the other connection gets, a text
    // looked for in the push (null for no push), the calls, then a query and its stored text.
    // Calls{} demands that nothing was called, whereas std::nullopt names no calls to compare.
    check({
        {"PWSTA", "Pwr on\r\n", "", nullptr, Calls{}},
        {"PWON", "Pwr on\r\n", "Pwr on\r\n", "\"trigger\"", Calls{"device_poweron"}},
        // The factory standby mode is Net: a network-standby request.
        {"PWOFF", "Pwr off\r\n", "Pwr off\r\n", "\"trigger\"", Calls{"sendEvent 0"}},
        {"StbyMode Eco", "StbyMode eco\r\n", "StbyMode eco\r\n",
         "\"low_power_standby\":\"enabled\"", std::nullopt, kStbyMode, "Eco"},
        {"PWOFF", "Pwr off\r\n", "Pwr off\r\n", "\"trigger\"", Calls{"sendEvent 2"}},
        {"StbyMode Off", "StbyMode off\r\n", "StbyMode off\r\n", "\"network_standby\":\"disabled\"",
         std::nullopt, kStbyMode, "Off"},
        {"PWOFF", "StbyMode is off\r\n", "", "\"low_power_standby\":\"disabled\"", Calls{}},
        // Low-power standby whatever the mode; no push.
        {"STNDBY", "StndBy 1\r\n", "StndBy 1\r\n", nullptr, Calls{"sendEvent 2"}},
        {"PWSTAxyz", "Pwr on\r\n", "", nullptr, Calls{}},
    });
    // PWSTA reports the state of the hardware, not the last command. After PWOFF and STNDBY above
    // it still answered on, since only this flag turns the answer to off.
    hardware->powered = false;
    check({{"PWSTA", "Pwr off\r\n", "", nullptr, Calls{}}});
}

// The words are matched with their case and anywhere in the argument: xNetx selects Net, while eco
// is refused and leaves Net stored. The word sta only asks, so the other connection hears nothing.
// Asking and refused lines push to the page all the same.
TEST_F(CommandTest, StbyModeTakesTheFirstWordFoundAndAlwaysPushes) {
    check({
        {"StbyMode sta", "StbyMode net\r\n", "", "\"network_standby\":\"enabled\""},
        {"StbyMode Eco net", "StbyMode eco\r\n", "StbyMode eco\r\n", "\"trigger\"", std::nullopt,
         kStbyMode, "Eco"},
        {"StbyMode xNetx", "StbyMode net\r\n", "StbyMode net\r\n",
         "\"network_standby\":\"enabled\"", std::nullopt, kNetworkStandby, "enabled"},
        {"StbyMode sta", "StbyMode net\r\n", "", "\"trigger\""},
        {"StbyMode eco", "Invalid Command: eco\r\n", "", "\"trigger\"", std::nullopt, kStbyMode,
         "Net"},
        {"StbyMode", "Invalid Command:\r\n", "", "\"trigger\""},
    });
}

// The mode and the standby it selects are stored in one transaction; one the database refuses
// changes neither the database nor the records.
TEST_F(CommandTest, StbyModeStoresTheModeWithItsStandbyOrNothing) {
    // The factory mode is Net, so the list starts with Eco and comes back to Net last. With Net
    // first, that row would only repeat the mode already held.
    const struct {
        const char* mode;
        const char* reply;
    } cases[] = {
        {"Eco", "StbyMode eco\r\n"}, {"Off", "StbyMode off\r\n"}, {"Net", "StbyMode net\r\n"}};
    // In order: each changes the mode and the standby the one before it left.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // The checkpoint empties the write-ahead log before each command. The count checked below
        // is 1 on every pass, not 1, 2, 3, so it has to cover this one command alone.
        ASSERT_EQ("", settingsdb::exec("PRAGMA wal_checkpoint(TRUNCATE);"));
        asker.type(std::string("StbyMode ") + c.mode);
        EXPECT_EQ(c.reply, asker.take());
        // Two commits here would mean that a failure between them could leave a mode stored
        // without its standby.
        EXPECT_EQ(1, settingsdb::committedTransactions());
        EXPECT_EQ(c.mode, settingsdb::cell(kStbyMode));
    }

    // Reads the three records held in memory as rows of text, afresh on every call, so that one
    // comparison covers all their fields.
    const auto records = [this] {
        return std::vector<std::vector<std::string>>{
            recordTable<SystemSetting>().row(hub.faces().device.GetSystemSetting()),
            recordTable<StandbySetting>().row(hub.faces().standby.GetStandbySetting()),
            recordTable<StandbyApiSetting>().row(heldStandbyApi(hub))};
    };
    // Both copies are taken before the refusing trigger exists: one of the records in memory, the
    // other of the database.
    const auto held = records();
    const auto stored = settingsdb::dump();
    // ABORT undoes only the failing statement and leaves its transaction open. A mode already
    // written to standby_api_settings therefore disappears only if the command rolls the whole
    // transaction back.
    ASSERT_EQ("", settingsdb::exec("CREATE TRIGGER refuse BEFORE UPDATE ON standby_settings "
                                   "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    // Net is left out because the loop above ended on it; Eco and Off both need a real change,
    // which the trigger then refuses.
    for (const char* mode : {"Eco", "Off"}) {
        asker.type(std::string("StbyMode ") + mode);
        EXPECT_EQ(std::string("Invalid Command: ") + mode + "\r\n", asker.take());
        EXPECT_EQ(held, records()) << mode;
    }
    // The trigger goes first, so that the dump is taken under the same schema as the one it is
    // compared with.
    ASSERT_EQ("", settingsdb::exec("DROP TRIGGER refuse;"));
    EXPECT_EQ(stored, settingsdb::dump());
}

// The two kinds exclude each other when switched on: after Lowpower ON, the row for Network ON
// finds low_power_standby disabled. A known kind with a missing or lower-case value answers
// Invalid value, but a missing or unknown kind gets no reply at all. Each of these still pushes.
TEST_F(CommandTest, NoSignalSetSwitchesEachStandbyKind) {
    check({
        {"NoSignalSet Network OFF", "NoSignalSet Network 0\r\n", "NoSignalSet Network 0\r\n",
         "\"network_standby\":\"disabled\"", std::nullopt, kNetworkStandby, "disabled"},
        {"NoSignalSet Lowpower ON", "NoSignalSet Lowpower 1\r\n", "NoSignalSet Lowpower 1\r\n",
         "\"low_power_standby\":\"enabled\"", std::nullopt, kLowPowerStandby, "enabled"},
        {"NoSignalSet Network ON", "NoSignalSet Network 1\r\n", "NoSignalSet Network 1\r\n",
         "\"network_standby\":\"enabled\"", std::nullopt, kLowPowerStandby, "disabled"},
        {"NoSignalSet Network", "Invalid value\r\n", "", "\"trigger\"", std::nullopt,
         kNetworkStandby, "enabled"},
        {"NoSignalSet Network on", "Invalid value\r\n", "", "\"trigger\""},
        {"NoSignalSet", "", "", "\"trigger\""},
        {"NoSignalSet network ON", "", "", "\"trigger\""},
    });
}

// Both ends of the range are accepted, 0 and 100, and 101 and -1 are refused. Only the leading
// digits count, so 5e3 is 5 and not 5000. A number without its kind, as in NoSignalTime 15, is
// answered here, unlike a NoSignalSet without one.
TEST_F(CommandTest, NoSignalTimeTakesZeroToAHundredMinutes) {
    // 99999999999 does not fit 32 bits and must be refused rather than wrapped into the range. The
    // 25 of the first row stays stored through the refusals until the row that sets 0.
    check({
        {"NoSignalTime Network 25", "NoSignalTime Network 25\r\n", "NoSignalTime Network 25\r\n",
         "\"network_standby_time\":\"25\"", std::nullopt, kNetworkTime, "25"},
        {"NoSignalTime Network 101", "Invalid value\r\n", "", "\"trigger\"", std::nullopt,
         kNetworkTime, "25"},
        {"NoSignalTime Network -1", "Invalid value\r\n", "", "\"trigger\""},
        {"NoSignalTime Network abc", "Invalid value\r\n", "", "\"trigger\""},
        {"NoSignalTime Network", "Invalid value\r\n", "", "\"trigger\""},
        {"NoSignalTime Network 99999999999", "Invalid value\r\n", "", "\"trigger\""},
        {"NoSignalTime 15", "Invalid value\r\n", "", "\"trigger\"", std::nullopt, kNetworkTime,
         "25"},
        {"NoSignalTime Network 0", "NoSignalTime Network 0\r\n", "NoSignalTime Network 0\r\n",
         "\"network_standby_time\":\"0\"", std::nullopt, kNetworkTime, "0"},
        // What is stored is the number announced, not the text after it.
        {"NoSignalTime Lowpower 15abc", "NoSignalTime Lowpower 15\r\n",
         "NoSignalTime Lowpower 15\r\n", "\"low_power_standby_time\":\"15\"", std::nullopt,
         kLowPowerTime, "15"},
        {"NoSignalTime Lowpower 5e3", "NoSignalTime Lowpower 5\r\n", "NoSignalTime Lowpower 5\r\n",
         "\"low_power_standby_time\":\"5\"", std::nullopt, kLowPowerTime, "5"},
        {"NoSignalTime Lowpower 100", "NoSignalTime Lowpower 100\r\n",
         "NoSignalTime Lowpower 100\r\n", "\"low_power_standby_time\":\"100\"", std::nullopt,
         kLowPowerTime, "100"},
    });
}

// Trigger answers an unknown word with Invalid Command, while TriggerMode and TriggerOperation
// stay silent and only push. Extra spaces around the word do no harm, but a missing one does:
// Triggeron changes nothing.
TEST_F(CommandTest, TriggerSetsTheSwitchTheModeAndTheOperation) {
    // The TriggerMode rows need the earlier Trigger on, without which their calls would not
    // follow. Setting an operation answers with the short word, but sta answers with the stored
    // one: net, then network_standby.
    check({
        {"Trigger", "", "", nullptr},
        {"Trigger maybe", "Invalid Command: maybe\r\n", "", "\"trigger\":\"off\""},
        {"Trigger on", "Trigger on\r\n", "Trigger on\r\n", "\"trigger\":\"on\"", std::nullopt,
         kTrigger, "on"},
        {"Trigger  sta ", "Trigger on\r\n", "", "\"trigger\":\"on\""},
        // The trigger is reconsidered: on for network standby, its input reads active as a
        // normally-closed contact and the unit goes to standby, as a normally-open one not.
        {"TriggerMode nc", "TriggerMode nc\r\n", "TriggerMode nc\r\n", "\"trigger_mode\":\"nc\"",
         Calls{"disarmCountdown", "sendEvent 0"}, kTriggerMode, "nc"},
        {"TriggerMode sta", "TriggerMode nc\r\n", "", "\"trigger_mode\":\"nc\"", Calls{}},
        {"TriggerMode xx", "", "", "\"trigger_mode\":\"nc\"", Calls{}},
        {"TriggerMode", "", "", "\"trigger_mode\":\"nc\"", Calls{}},
        {"TriggerModeno", "", "", "\"trigger_mode\":\"nc\"", Calls{}, kTriggerMode, "nc"},
        {"TriggerMode NO", "", "", "\"trigger_mode\":\"nc\"", Calls{}, kTriggerMode, "nc"},
        {"TriggerMode no", "TriggerMode no\r\n", "TriggerMode no\r\n", "\"trigger_mode\":\"no\"",
         Calls{"disarmCountdown"}, kTriggerMode, "no"},
        {"TriggerOperation net", "TriggerOperation net\r\n", "TriggerOperation net\r\n",
         "\"trigger_operation\":\"network_standby\"", std::nullopt, kTriggerOperation,
         "network_standby"},
        {"TriggerOperation sta", "TriggerOperation network_standby\r\n", "", "\"trigger\""},
        {"TriggerOperation mute", "TriggerOperation mute\r\n", "TriggerOperation mute\r\n",
         "\"trigger_operation\":\"mute\"", std::nullopt, kTriggerOperation, "mute"},
        {"TriggerOperation eco", "TriggerOperation eco\r\n", "TriggerOperation eco\r\n",
         "\"trigger_operation\":\"low_power_standby\"", std::nullopt, kTriggerOperation,
         "low_power_standby"},
        {"TriggerOperation Eco", "", "", "\"trigger\"", std::nullopt, kTriggerOperation,
         "low_power_standby"},
        {"TriggerOperationnet", "", "", "\"trigger\""},
        {"Trigger off", "Trigger off\r\n", "Trigger off\r\n", "\"trigger\":\"off\"", std::nullopt,
         kTrigger, "off"},
        {"Triggeron", "", "", "\"trigger\":\"off\"", std::nullopt, kTrigger, "off"},
    });
}

// Control characters come back as visible text of four characters, a line feed as \x0a and an
// escape as \x1b, so the client's terminal does not act on them. The percent signs must return
// unchanged, which shows that the argument was never used as a format.
TEST_F(CommandTest, EchoedArgumentsCarryNoControlCharacters) {
    // A line feed inside the argument must not start a line of its own on the client, nor a
    // conversion specification reach the formatter.
    check({
        {"Trigger %s%n\n%x", "Invalid Command: %s%n\\x0a%x\r\n", "", "\"trigger\""},
        {"StbyMode \x1b[2J\vx", "Invalid Command: \\x1b[2J\\x0bx\r\n", "", "\"trigger\""},
    });
}

}  // namespace
