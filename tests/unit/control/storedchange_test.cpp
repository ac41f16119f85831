// The stores of a change: every setter that writes several fields writes them in one
// transaction, and a store the database refuses leaves the records, the database and the
// unit as they were.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/settingtables.h"
#include "hubfakes.h"

namespace {

using hubfakes::Calls;
using hubfakes::HubTest;

// Works for any record type that has a recordTable: each field listed there is appended as text,
// so a field missing from the table is not compared either.
template <class Record>
void addTexts(std::vector<std::string>& texts, const Record& record) {
    for (const auto& field : recordTable<Record>().fields)
        texts.push_back(field.access.get(record));
}

// Every record the cases change, as text.
std::vector<std::string> recordTexts(SystemControl& hub) {
    // The order of the records is fixed, so the lists of two calls can be compared element by
    // element.
    std::vector<std::string> texts;
    for (const auto& input : hub.faces().inputs.GetInputSettings())
        addTexts(texts, input);
    addTexts(texts, hub.faces().device.GetSystemSetting());
    addTexts(texts, hub.faces().standby.GetStandbySetting());
    addTexts(texts, heldStandbyApi(hub));
    for (const auto& output : hub.faces().outputs.GetOtherOutputSettings())
        addTexts(texts, output);
    for (const auto& output : hub.faces().outputs.GetOutputSettings())
        addTexts(texts, output);
    for (const auto& mixer : hub.faces().mixer.GetMixerSettings())
        addTexts(texts, mixer);
    return texts;
}

// Each case runs its setter twice: first with one table refusing updates, when nothing may change,
// then for real, when the change must arrive in a single commit.
TEST_F(HubTest, ASetterStoresItsFieldsInOneTransactionOrChangesNothing) {
    struct Case {
        const char* what;
        // Called twice with the same arguments, so the refused call must leave everything ready
        // for the second.
        std::function<int(SystemControl&)> set;
        // A table the change writes, made to refuse updates, and the setter's answer then.
        const char* refusingTable;
        int refused;
        // The answer when the store succeeds, 0 or 1 depending on the setter, so it cannot be one
        // constant like the refusal.
        int stored;
    };
    // In order: each changes what the ones before it left.
    const Case cases[] = {
        {"low-power standby on",
         [](SystemControl& h) { return h.faces().standby.SetLowPowerStandby("enabled"); },
         "standby_settings", kNotStored, 0},
        {"network standby on",
         [](SystemControl& h) { return h.faces().standby.SetNetworkStandby("enabled"); },
         "systemsetting", kNotStored, 0},
        {"trigger operation mute",
         [](SystemControl& h) { return h.faces().standby.SetTriggerOperation("mute"); },
         "standby_api_settings", kNotStored, 1},
        {"trigger on", [](SystemControl& h) { return h.faces().standby.SetTrigger("on"); },
         "standby_api_settings", kNotStored, 0},
        {"a pair's volume and unmute",
         [](SystemControl& h) {
             return h.faces().outputs.SetOutputVolumeUnmuted({2, 3}, -20);
         },
         "oadjsetting", kNotStored, 0},
        {"a pair's mute",
         [](SystemControl& h) {
             return h.faces().outputs.SetOtherOutputMute({4, 5}, 1);
         },
         "otheroutputsetting", kNotStored, 1},
        {"a pair's mode",
         [](SystemControl& h) { return h.faces().outputs.SetOtherOutputMode(1, "mono"); },
         "otheroutputsetting", kNotStored, 1},
        {"the default mixer of a pair",
         [](SystemControl& h) { return h.faces().mixer.SetMixerDefault({1}); }, "mixersetting",
         kNotStored, 0},
        {"a stereo pair's analogue type",
         [](SystemControl& h) {
             return h.faces().inputs.SetInputAnalogType({2, 3}, AnalogType::Microphone, 0);
         },
         "inputsetting", kNotStored, 1},
    };
    // The default mixer changes nothing on a new device.
    ASSERT_EQ(0, hub.faces().mixer.SetMixerGain(0x3F, 0x0C, -6));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto records = recordTexts(hub);
        // The whole database, not just the refusing table, because the setter may have written
        // another table before it was refused.
        const auto stored = settingsdb::dump();
        // ABORT undoes only the statement that hit the trigger and leaves the transaction open
        // with its earlier writes. The setter has to roll those back itself, which the dump
        // further down checks.
        ASSERT_EQ(
            "", settingsdb::exec(std::string("CREATE TRIGGER refuse BEFORE UPDATE ON ") +
                                 c.refusingTable + " BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
        // Drops the calls of the case before, so that the list below holds only what this setter
        // sent to the unit.
        calls.clear();
        EXPECT_EQ(c.refused, c.set(hub));
        EXPECT_EQ(records, recordTexts(hub));
        // A refused store must not reach the unit, or it would run with a value that no record
        // holds.
        EXPECT_EQ(Calls{}, calls);
        // Removed before the dump is compared and before the setter is tried again.
        ASSERT_EQ("", settingsdb::exec("DROP TRIGGER refuse;"));
        EXPECT_EQ(stored, settingsdb::dump());

        // Empties the write-ahead log, which took the commits that created and dropped the
        // trigger, before the setter runs.
        ASSERT_EQ("", settingsdb::exec("PRAGMA wal_checkpoint(TRUNCATE);"));
        EXPECT_EQ(c.stored, c.set(hub));
        // Two commits here would mean that a failure between them could leave half of the change
        // stored.
        EXPECT_EQ(1, settingsdb::committedTransactions());
        // Proves that the setter had something to change; otherwise the refused run would have
        // passed without testing anything.
        EXPECT_NE(records, recordTexts(hub));
    }
}

}  // namespace
