// The validation boundaries of the hub's input, mixer, output, volume and standby setters: the
// accepted edge stores what it should, and a refused value (the refused edge, a word the setter
// does not know, NaN, an infinity, a channel out of range) changes neither the database nor the
// records.
#include <cmath>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "foundation/settingtables.h"
#include "hubfakes.h"

namespace {

using hubfakes::HubTest;
using hubfakes::outputDelay;

// Turns a record into text through its field table, so that two states can be compared with one
// string comparison and a field added to the table is covered without a change here. The record is
// taken by non-const reference, so a temporary cannot be passed.
template <class T>
std::string recordText(T& record) {
    std::string text;
    for (const auto& field : recordTable<T>().fields) {
        // A field without a string in this record gives a null pointer and is left out, so a
        // change there would not show in the text. The column name goes in front of the value, so
        // the same value moving to another column still makes a difference.
        if (const std::string* value = field.access.at(record))
            text += std::string(field.column) + "=" + *value + ";";
    }
    return text;
}

// One line for each record, in the vector's order: an added, lost or moved record changes the text
// as well. An empty vector gives an empty string.
template <class T>
std::string recordsText(std::vector<T>& records) {
    std::string text;
    for (auto& record : records)
        text += recordText(record) + "\n";
    return text;
}

// Every record a setter here may change.
std::string hubRecords(SystemControl& hub) {
    // These are local copies, which gives recordText the non-const objects it asks for and leaves
    // the hub's own records untouched.
    std::vector<InputSetting> inputs = hub.faces().inputs.GetInputSettings();
    std::vector<OtherOutputSetting> otherOutputs = hub.faces().outputs.GetOtherOutputSettings();
    std::vector<OutputSetting> outputs = hub.faces().outputs.GetOutputSettings();
    std::vector<DuckingSetting> duckings = hub.faces().ducking.GetDuckingSettings();
    std::vector<MixerSetting> mixers = hub.faces().mixer.GetMixerSettings();
    // This number is added by hand because only this one member of the configuration is wanted
    // here, as the clip hold cases set it.
    const std::string clipHold =
        std::to_string(hub.faces().network.GetConfigSetting().clip_hold_time);
    SystemSetting system = hub.faces().device.GetSystemSetting();
    StandbySetting standby = hub.faces().standby.GetStandbySetting();
    StandbyApiSetting standbyApi = heldStandbyApi(hub);
    // The order of the parts is free as long as it is the same in both calls that are compared. A
    // setter that changes another kind of record needs that record added here, or a refused value
    // that alters it would pass unnoticed.
    std::string text = recordText(system) + recordText(standby) + recordText(standbyApi) +
                       recordsText(inputs) + recordsText(mixers) + recordsText(otherOutputs) +
                       recordsText(duckings) + recordsText(outputs) + clipHold;
    // The bands are records of their own inside each output, so they are walked separately.
    for (auto& output : outputs)
        text += recordsText(output.bands);
    return text;
}

// NaN compares false with every number, so a range check written as value < low || value > high
// would let it through. The cases with it demand that the setters refuse it all the same.
constexpr float kNaN = NAN;
// Used with both signs: plus for the input gain, minus for the attenuator.
constexpr float kInfinity = INFINITY;

// One call to a setter and what must come of it. Whether the value counts as accepted is told by
// sql being set, not by the result.
struct Case {
    const char* what;
    // Takes the hub as an argument, so the lambdas capture nothing. The clip hold cases drop what
    // the call gives and return 0 through a comma expression, so for them only the stored value
    // decides.
    std::function<int(SystemControl&)> call;
    // The setters do not agree on their results: 1 is acceptance for SetInputGain, while
    // SetOutputVolume accepts with 0 and refuses with -1. SetTriggerMode gives 0 both for NC,
    // which it stores as nc, and for Nc, which it refuses.
    int result;
    // For an accepted value: the stored cell and its text. Empty: refused, nothing changes.
    const char* sql = nullptr;
    // Must be given whenever sql is, because the two are compared without a check for null.
    const char* stored = nullptr;
};

// The cases share one hub and one database and run from top to bottom, so a stored value is still
// there for the cases after it. Moving or removing a case can therefore change what a later one
// finds.
TEST_F(HubTest, SettersStoreTheAcceptedEdgeAndRefuseTheRestWithoutATrace) {
    // Most limits come as a pair, the last accepted value and one just beyond it, such as input
    // gain 10 and 10.5. The EQ cases name the output and then the band: output 1, band 4 is row 1
    // * 5 + 4 = 9, and output 5, band 2 is row 27.
    const Case cases[] = {
        {"input gain -60",
         [](SystemControl& h) { return h.faces().inputs.SetInputGain(0, -60, 0); }, 1,
         "SELECT input_gain FROM inputsetting WHERE id=0", "-60.000000"},
        {"input gain 10", [](SystemControl& h) { return h.faces().inputs.SetInputGain(0, 10, 0); },
         1, "SELECT input_gain FROM inputsetting WHERE id=0", "10.000000"},
        {"input gain -60.5",
         [](SystemControl& h) { return h.faces().inputs.SetInputGain(0, -60.5, 0); }, 0},
        {"input gain 10.5",
         [](SystemControl& h) { return h.faces().inputs.SetInputGain(0, 10.5, 0); }, 0},
        {"input gain NaN",
         [](SystemControl& h) { return h.faces().inputs.SetInputGain(0, kNaN, 0); }, 0},
        {"input gain +inf",
         [](SystemControl& h) { return h.faces().inputs.SetInputGain(0, kInfinity, 0); }, 0},
        {"input gain input 6",
         [](SystemControl& h) { return h.faces().inputs.SetInputGain(6, 0, 0); }, 0},
        {"mode mono",
         [](SystemControl& h) { return h.faces().inputs.SetAnalogInputMode(5, "mono", 0); }, 1,
         "SELECT input_mode FROM inputsetting WHERE id=4", "mono"},
        {"mode Stereo",
         [](SystemControl& h) { return h.faces().inputs.SetAnalogInputMode(5, "Stereo", 0); }, 0},
        {"mode input 6",
         [](SystemControl& h) { return h.faces().inputs.SetAnalogInputMode(6, "stereo", 0); }, 0},
        {"type input 3",
         [](SystemControl& h) {
             // Input numbers are not counted alike. This setter and SetInputGain count from 0, so
             // input 3 is row 3, while SetAnalogInputMode counts from 1 and its input 5 is row 4.
             return h.faces().inputs.SetInputAnalogType(3, AnalogType::Unbalance, 0);
         },
         1, "SELECT analog_type FROM inputsetting WHERE id=3", "unbalance"},
        {"type input 4",
         [](SystemControl& h) {
             // Here 0 is the refusal, and no query follows, so the database and the records must
             // be the same after the call.
             return h.faces().inputs.SetInputAnalogType(4, AnalogType::Microphone, 1);
         },
         0},
        {"phantom input 4", [](SystemControl& h) { return h.SetInputPhantomPower(4, "on", 1); },
         -1},
        {"mixer default pair 3",
         [](SystemControl& h) { return h.faces().mixer.SetMixerDefault({3}); }, 0},
        {"mixer gain 10",
         [](SystemControl& h) {
             // Both ones count from 1 and lead to row 0, column gain_in1. This call accepts with
             // 0, whereas the SetMixerGain cases below refuse with -1.
             return h.faces().mixer.SetMixerCrosspoints({1, 1, 10.0f, {}});
         },
         0, "SELECT gain_in1 FROM mixersetting WHERE id=0", "10.000000"},
        {"mixer gain 10.5",
         [](SystemControl& h) { return h.faces().mixer.SetMixerGain(1, 1, 10.5); }, -1},
        {"mixer gain -61", [](SystemControl& h) { return h.faces().mixer.SetMixerGain(1, 1, -61); },
         -1},
        {"mixer gain NaN",
         [](SystemControl& h) { return h.faces().mixer.SetMixerGain(1, 1, kNaN); }, -1},
        // A negative depth would boost the ducked input.
        {"ducking depth 60",
         [](SystemControl& h) { return h.faces().ducking.SetDuckingParameter(0, "depth", 60, 0); },
         1, "SELECT depth FROM duckingsetting WHERE id=0", "60"},
        {"ducking depth 61",
         [](SystemControl& h) { return h.faces().ducking.SetDuckingParameter(0, "depth", 61, 0); },
         0},
        {"ducking depth -1",
         [](SystemControl& h) { return h.faces().ducking.SetDuckingParameter(0, "depth", -1, 1); },
         0},
        {"clip hold 0", [](SystemControl& h) { return (h.faces().network.SetClipHoldTime(0), 0); },
         0},
        {"clip hold 61",
         [](SystemControl& h) { return (h.faces().network.SetClipHoldTime(61), 0); }, 0},
        {"clip hold 60",
         [](SystemControl& h) { return (h.faces().network.SetClipHoldTime(60), 0); }, 0,
         "SELECT value FROM config_settings WHERE key='clip_hold_time'", "60"},

        {"EQ gain -36",
         [](SystemControl& h) { return h.faces().outputs.SetOutputEQ(0, 0, "gain", "-36"); }, 1,
         "SELECT gain FROM eqinfosetting WHERE id=0", "-36"},
        {"EQ gain 12",
         [](SystemControl& h) { return h.faces().outputs.SetOutputEQ(0, 0, "gain", "12"); }, 1,
         "SELECT gain FROM eqinfosetting WHERE id=0", "12"},
        {"EQ gain 13",
         [](SystemControl& h) { return h.faces().outputs.SetOutputEQ(0, 0, "gain", "13"); }, 0},
        {"EQ gain -37",
         [](SystemControl& h) { return h.faces().outputs.SetOutputEQ(0, 0, "gain", "-37"); }, 0},
        {"EQ gain word",
         [](SystemControl& h) { return h.faces().outputs.SetOutputEQ(0, 0, "gain", "loud"); }, 0},
        {"EQ Q 15",
         [](SystemControl& h) { return h.faces().outputs.SetOutputEQ(1, 4, "quratio", "15"); }, 1,
         "SELECT quratio FROM eqinfosetting WHERE id=9", "15"},
        {"EQ Q 0",
         [](SystemControl& h) { return h.faces().outputs.SetOutputEQ(1, 4, "quratio", "0"); }, 0},
        {"EQ Q 16",
         [](SystemControl& h) { return h.faces().outputs.SetOutputEQ(1, 4, "quratio", "16"); }, 0},
        {"EQ freq 20000",
         [](SystemControl& h) { return h.faces().outputs.SetOutputEQ(5, 2, "freq", "20000"); }, 1,
         "SELECT freq FROM eqinfosetting WHERE id=27", "20000"},
        {"EQ freq 19",
         [](SystemControl& h) { return h.faces().outputs.SetOutputEQ(5, 2, "freq", "19"); }, 0},
        {"EQ other key",
         [](SystemControl& h) { return h.faces().outputs.SetOutputEQ(0, 0, "level", "1"); }, 0},
        {"EQ output 6",
         [](SystemControl& h) { return h.faces().outputs.SetOutputEQ(6, 0, "gain", "1"); }, 0},
        {"EQ band 5",
         [](SystemControl& h) { return h.faces().outputs.SetOutputEQ(0, 5, "gain", "1"); }, 0},
        {"EQ reset output 6", [](SystemControl& h) { return h.faces().outputs.ApplyOutputEq(6); },
         0},
        // A band's row is five times its output plus the band.
        {"EQ band row 29",
         [](SystemControl& h) {
             // The last row there is: 5 * 5 + 4 = 29. group_concat lists every row that holds the
             // value, so a write that also hit another row would show up as a longer list.
             return h.faces().outputs.UpdateOutputEqInfo(5, 4, "gain", "-3.5");
         },
         1, "SELECT group_concat(id) FROM eqinfosetting WHERE gain='-3.5'", "29"},
        {"EQ band row 5",
         [](SystemControl& h) {
             // The first band of output 1 is row 1 * 5 + 0 = 5. Output 0 with band 5 would come to
             // the same row, which is why a band above 4 has to be refused by itself and not only
             // by the row it leads to.
             return h.faces().outputs.UpdateOutputEqInfo(1, 0, "gain", "-4.5");
         },
         1, "SELECT group_concat(id) FROM eqinfosetting WHERE gain='-4.5'", "5"},
        {"EQ band row 0",
         [](SystemControl& h) {
             // Row 0 is a proper row and must not be taken for a missing one. The three row cases
             // use different gains, since a shared one would make the query list the rows of the
             // earlier cases too.
             return h.faces().outputs.UpdateOutputEqInfo(0, 0, "gain", "-5.5");
         },
         1, "SELECT group_concat(id) FROM eqinfosetting WHERE gain='-5.5'", "0"},
        {"EQ band row band 5",
         [](SystemControl& h) { return h.faces().outputs.UpdateOutputEqInfo(0, 5, "gain", "-3"); },
         0},
        {"EQ band row output 6",
         [](SystemControl& h) { return h.faces().outputs.UpdateOutputEqInfo(6, 0, "gain", "-3"); },
         0},
        {"EQ band row output -1",
         [](SystemControl& h) { return h.faces().outputs.UpdateOutputEqInfo(-1, 0, "gain", "-3"); },
         0},
        {"EQ band row band -1",
         [](SystemControl& h) { return h.faces().outputs.UpdateOutputEqInfo(0, -1, "gain", "-3"); },
         0},
        {"EQ band row other column",
         [](SystemControl& h) {
             // The column is given as text, so a name the band table does not have must be turned
             // away with nothing written.
             return h.faces().outputs.UpdateOutputEqInfo(0, 0, "no_such_column", "1");
         },
         0},

        {"HPF slope 30",
         [](SystemControl& h) { return h.faces().outputs.SetOutputHpbf(3, "slope", "30"); }, 1,
         "SELECT h_slope FROM oadjsetting WHERE id=3", "30"},
        {"HPF slope 20",
         [](SystemControl& h) { return h.faces().outputs.SetOutputHpbf(3, "slope", "20"); }, 0},
        {"HPF slope 36",
         [](SystemControl& h) { return h.faces().outputs.SetOutputHpbf(3, "slope", "36"); }, 0},
        {"LPF freq 20",
         [](SystemControl& h) { return h.faces().outputs.SetOutputLpbf(3, "freq", "20"); }, 1,
         "SELECT l_freq FROM oadjsetting WHERE id=3", "20"},
        {"LPF freq 20001",
         [](SystemControl& h) { return h.faces().outputs.SetOutputLpbf(3, "freq", "20001"); }, 0},
        {"HPF gain word",
         [](SystemControl& h) { return h.faces().outputs.SetOutputHpbf(3, "gain", "abc"); }, 0},
        {"HPF enabled yes",
         [](SystemControl& h) { return h.faces().outputs.SetOutputHpbf(3, "enabled", "yes"); }, 0},
        {"HPF output 6",
         [](SystemControl& h) { return h.faces().outputs.SetOutputHpbf(6, "freq", "100"); }, 0},
        {"delay 30",
         [](SystemControl& h) { return h.faces().outputs.SetOutputNumber(1, outputDelay(), 30); },
         1, "SELECT delay FROM oadjsetting WHERE id=1", "30.000000"},
        {"delay 30.5",
         [](SystemControl& h) { return h.faces().outputs.SetOutputNumber(1, outputDelay(), 30.5); },
         0},
        {"delay -0.1",
         [](SystemControl& h) {
             // The lower side of the range: a delay just under zero is refused, as 30.5 is just
             // above the accepted 30. The 30.000000 stored for output 1 has to survive this.
             return h.faces().outputs.SetOutputNumber(1, outputDelay(), -0.1f);
         },
         0},
        {"delay NaN",
         [](SystemControl& h) { return h.faces().outputs.SetOutputNumber(1, outputDelay(), kNaN); },
         0},
        {"delay output 6",
         [](SystemControl& h) { return h.faces().outputs.SetOutputNumber(6, outputDelay(), 12.5); },
         0},
        {"delay output -1",
         [](SystemControl& h) {
             // Outputs run from 0 to 5, so -1 and 6 are the first numbers outside on either side.
             // The next case reads the delays of all outputs in one string: only output 1 with its
             // earlier 30 and output 2 with 12.5 differ from 0, so the refused calls wrote to no
             // neighbour.
             return h.faces().outputs.SetOutputNumber(-1, outputDelay(), 12.5);
         },
         0},
        {"delay output 2",
         [](SystemControl& h) { return h.faces().outputs.SetOutputNumber(2, outputDelay(), 12.5); },
         1, "SELECT group_concat(delay, '|') FROM (SELECT delay FROM oadjsetting ORDER BY id)",
         "0|30.000000|12.500000|0|0|0"},
        {"attenuator -80",
         [](SystemControl& h) { return h.faces().outputs.SetOutputAttenuator(2, -80); }, 1,
         "SELECT atte_level FROM oadjsetting WHERE id=2", "-80.000000"},
        {"attenuator 0.5",
         [](SystemControl& h) { return h.faces().outputs.SetOutputAttenuator(2, 0.5); }, 0},
        {"attenuator -80.5",
         [](SystemControl& h) { return h.faces().outputs.SetOutputAttenuator(2, -80.5); }, 0},
        {"attenuator -inf",
         [](SystemControl& h) { return h.faces().outputs.SetOutputAttenuator(2, -kInfinity); }, 0},
        {"attenuator mute output 6",
         [](SystemControl& h) { return h.faces().outputs.SetOutputAttenuatorMute(6, 1); }, 0},
        {"attenuator mute output 5",
         [](SystemControl& h) { return h.faces().outputs.SetOutputAttenuatorMute(5, 1); }, 1,
         "SELECT atte_mute FROM oadjsetting WHERE id=5", "mute"},

        {"volume -108.52",
         [](SystemControl& h) { return h.faces().outputs.SetOutputVolume(1, -108.52f); }, 0,
         "SELECT output_gain FROM otheroutputsetting WHERE id=1", "-108.519997"},
        {"volume -108.6",
         [](SystemControl& h) { return h.faces().outputs.SetOutputVolume(1, -108.6f); }, -1},
        {"volume 0.5", [](SystemControl& h) { return h.faces().outputs.SetOutputVolume(1, 0.5); },
         -1},
        {"volume NaN", [](SystemControl& h) { return h.faces().outputs.SetOutputVolume(1, kNaN); },
         -1},
        {"volume output 6",
         [](SystemControl& h) { return h.faces().outputs.SetOutputVolume(6, -10); }, -1},
        {"output mute output 6",
         [](SystemControl& h) { return h.faces().outputs.SetOtherOutputMute(6, 1); }, 0},

        {"auto standby 240",
         [](SystemControl& h) { return h.faces().standby.SetAutoStandbyTime("240"); }, 1,
         "SELECT autostandby_time FROM systemsetting", "240"},
        {"auto standby 241",
         [](SystemControl& h) { return h.faces().standby.SetAutoStandbyTime("241"); }, 0},
        {"auto standby -1",
         [](SystemControl& h) { return h.faces().standby.SetAutoStandbyTime("-1"); }, 0},
        {"auto standby word",
         [](SystemControl& h) { return h.faces().standby.SetAutoStandbyTime("abc"); }, 0},
        {"network standby word",
         [](SystemControl& h) { return h.faces().standby.SetNetworkStandby("Enabled"); }, -1},
        {"network standby time word",
         [](SystemControl& h) { return h.faces().standby.SetNetworkStandbyTime("soon"); }, -1},
        {"low power standby time word",
         [](SystemControl& h) { return h.faces().standby.SetLowPowerStandbyTime(""); }, -1},
        {"low power standby word",
         [](SystemControl& h) { return h.faces().standby.SetLowPowerStandby("on"); }, -1},
        {"trigger operation word",
         [](SystemControl& h) { return h.faces().standby.SetTriggerOperation("disabled"); }, 0},
        {"trigger mode NC", [](SystemControl& h) { return h.faces().standby.SetTriggerMode("NC"); },
         0, "SELECT trigger_mode FROM systemsetting", "nc"},
        {"trigger mode Nc", [](SystemControl& h) { return h.faces().standby.SetTriggerMode("Nc"); },
         0},
    };
    for (const Case& c : cases) {
        // Both snapshots are taken anew for each case and before the call, because accepted cases
        // change the database and the records on the way.
        const settingsdb::Rows database = settingsdb::dump();
        const std::string records = hubRecords(hub);
        // The call happens inside this expectation, so the checks below must come after it. A
        // wrong result does not end the loop, and the case's name in the message tells which one
        // failed.
        EXPECT_EQ(c.result, c.call(hub)) << c.what;
        if (c.sql) {
            // The stored text is compared, not a number. Volume -108.52 is held as a float, whose
            // nearest value prints with six decimals as -108.519997. Only this one cell is looked
            // at; other changes by an accepted call are not checked.
            EXPECT_EQ(c.stored, settingsdb::cell(c.sql)) << c.what;
        } else {
            // The whole database is compared, so a stray write to any table it dumps is found. A
            // new refused case should use a value other than the one already held, or a write of
            // it would leave no difference to see.
            EXPECT_EQ(database, settingsdb::dump()) << c.what;
            // Checked apart from the database, since a setter could change its record in memory
            // first and refuse only when it comes to storing the value.
            EXPECT_EQ(records, hubRecords(hub)) << c.what;
        }
    }
}

}  // namespace
