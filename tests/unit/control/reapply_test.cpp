// Values changed while the DSP is not ready are stored and persisted but reach the hardware only
// when the power-on re-application walks every stored value; a stored text that is not a number
// falls back to its default and stops nothing.
#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/settingtables.h"
#include "hubfakes.h"

namespace {

using hubfakes::Calls;
using hubfakes::HubTest;
using hubfakes::only;

bool has(const Calls& calls, const std::string& call) {
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

class ReapplyTest : public HubTest {
protected:
    // The records as a start-up would load them from the database as it is now.
    void reload() { hub.LoadSettings(); }
};

TEST_F(ReapplyTest, ChangesWhileTheDspIsOffAreStoredAndReachItAtPowerOn) {
    daemonBoardHub().powerOn.SetDspReady(false);
    EXPECT_EQ(1, hub.faces().inputs.SetAnalogInputMode(2, "mono", 0));
    EXPECT_EQ(1, hub.faces().inputs.SetInputGain(2, -10, 0));
    EXPECT_EQ(0, hub.faces().inputs.SetInputMute({3}, 1));
    EXPECT_EQ(0, hub.faces().inputs.SetInputAnalogType(1, AnalogType::Unbalance, 0));
    EXPECT_EQ(1, hub.faces().ducking.SetDuckingParameter(4, "depth", 12, 0));
    EXPECT_EQ(0, hub.faces().mixer.SetMixerCrosspoints({1 << 5, 1 << 0, -3.0f, {}}));
    EXPECT_EQ(1, hub.faces().outputs.SetOutputEQ(3, 2, "enabled", "enable"));
    EXPECT_EQ(1, hub.faces().outputs.SetOutputEQ(3, 2, "gain", "4"));
    EXPECT_EQ(1, hub.faces().outputs.SetOutputHpbf(1, "freq", "250"));
    EXPECT_EQ(1, hub.faces().outputs.SetOutputNumber(0, settingOf(&OutputSetting::delay), 5.5));
    EXPECT_EQ(1, hub.faces().outputs.SetOutputAttenuator(5, -12.5));
    EXPECT_EQ(0, hub.faces().outputs.SetOutputVolume(4, -20));
    EXPECT_EQ(1, hub.faces().outputs.SetOtherOutputMute(2, 1));
    EXPECT_EQ(Calls{},
              only(calls, {"SetInputGain", "SetInputMute", "SetStereoMode", "SetInputTrim",
                           "AnalogInputModeSet", "SetMatrixGain", "SetEQ", "SetHighPassFilter",
                           "SetDelay", "SetAttenuator", "SetChannelVolume", "SetOutputMute"}));

    // What a restart finds: every value persisted.
    reload();
    daemonBoardHub().powerOn.SetDspReady(true);
    EXPECT_EQ(1, daemonBoardHub().powerOn.OutputAdjustmentsInit());
    EXPECT_EQ(0, daemonBoardHub().powerOn.DuckingInit());

    for (const char* expected :
         {"SetStereoMode 2 0", "SetStereoMode 3 0", "SetInputGain 2 -10", "SetInputMute 3 1",
          "AnalogInputModeSet 1 1", "SetInputTrim 1 11", "SetMatrixGain 32 1 -3",
          "SetEQ 3 2 1000 1 4 1", "SetHighPassFilter 1 250 0 6 1", "SetDelay 0 5.5",
          "SetAttenuator 5 -12.5 0", "SetAttenuator 2 0 1", "SetChannelVolume 4 -20"}) {
        EXPECT_TRUE(has(calls, expected)) << expected;
    }
    // Every output, band, input and crosspoint is walked.
    EXPECT_EQ(6u, only(calls, {"SetHighPassFilter"}).size());
    EXPECT_EQ(6u, only(calls, {"SetLowPassFilter"}).size());
    EXPECT_EQ(6u, only(calls, {"SetDelay"}).size());
    EXPECT_EQ(30u, only(calls, {"SetEQ"}).size());
    EXPECT_EQ(6u, only(calls, {"SetInputMute"}).size());
    EXPECT_EQ(36u, only(calls, {"SetMatrixGain"}).size());
    EXPECT_EQ(36u, only(calls, {"SetMatrixMute"}).size());
    // Line and Dante outputs here; the amplifier pair is the power-on's own.
    EXPECT_EQ((Calls{"SetChannelVolume 2 0", "SetChannelVolume 3 0", "SetChannelVolume 4 -20",
                     "SetChannelVolume 5 0"}),
              only(calls, {"SetChannelVolume"}));
    // The ducking values were stored again and its step now runs.
    EXPECT_EQ("12", settingsdb::cell("SELECT depth FROM duckingsetting WHERE id=4"));
}

// Each input's stored values reach the hardware in one order at power-on: mute, gain, then the
// line output of the same number, the start threshold, the mode and the type, which writes the
// gain again with its trim.
TEST_F(ReapplyTest, AnInputsValuesReachTheHardwareInTheirOrder) {
    daemonBoardHub().powerOn.SetDspReady(false);
    hub.faces().inputs.SetAnalogInputMode(2, "mono", 1);
    hub.faces().inputs.SetInputGain(2, -10, 0);
    hub.faces().inputs.SetInputMute({2}, 1);
    hub.faces().inputs.SetInputAnalogType(2, AnalogType::Microphone, 1);
    hub.SetInputPhantomPower(2, "on", 1);
    hub.faces().outputs.SetOutputVolume(2, -20);
    daemonBoardHub().powerOn.SetDspReady(true);
    calls.clear();
    const LogCapture lines;
    EXPECT_EQ(0, daemonBoardHub().powerOn.DuckingInit());

    const auto first = std::find(calls.begin(), calls.end(), "SetInputMute 2 1");
    const auto mixer = std::find(first, calls.end(), "SetMatrixGain 1 4 0");
    EXPECT_EQ((Calls{"SetInputMute 2 1", "SetInputGain 2 -10", "SetChannelVolume 2 -20",
                     "SetStereoMode 2 0", "SetStereoMode 3 0", "AnalogInputModeSet 2 2",
                     "SetInputTrim 2 5", "SetInputGain 2 -10"}),
              Calls(first, mixer));
    EXPECT_EQ("-63.000000", hub.faces().inputs.GetInputSetting(2).input_threshold);
    EXPECT_TRUE(lines.has("debug", "Set Input[3] Detect Threshold: -71 dB"));
    EXPECT_TRUE(lines.has("debug", "Input2/3 to mono mode"));
    // Phantom power is the power manager's: it switched it before the signal processor loaded.
    EXPECT_EQ(Calls{}, only(calls, {"SetAmpPhantomPower"}));
}

// Every field an input's record stores is named once in the power-on's table: re-applied, or
// said to reach the unit another way.
TEST(InputReachTest, NamesEveryStoredInputFieldOnce) {
    const auto& reaches = SystemControl::inputReaches();
    for (const auto& field : recordTable<InputSetting>().fields) {
        int named = 0;
        for (const auto& reach : reaches) {
            if (reach.names(field.access.text())) {
                ++named;
                EXPECT_EQ(1u, reach.fields.size()) << field.column;
                EXPECT_EQ(reach.how.step == SystemControl::InputApply::Step::Elsewhere,
                          reach.how.apply == nullptr)
                    << field.column;
            }
        }
        EXPECT_EQ(1, named) << field.column;
    }
    EXPECT_EQ(recordTable<InputSetting>().fields.size(), reaches.size());
}

// A setter's change reaches the hardware as the power-on brings the stored field there again:
// the same writes, from the field's entry of the input's reach list.
TEST_F(ReapplyTest, AnInputSettersWritesAreThoseOfItsFieldsReach) {
    struct Case {
        const char* what;
        std::function<void(SystemControl&)> set;
        std::string InputSetting::*field;
        int input;
        Calls writes;
    };
    const Case cases[] = {
        {"mute",
         [](SystemControl& h) { h.faces().inputs.SetInputMute({3}, 1); },
         &InputSetting::mute,
         3,
         {"SetInputMute 3 1"}},
        {"gain of a stereo pair",
         [](SystemControl& h) { h.faces().inputs.SetInputGain(1, -6, 0); },
         &InputSetting::input_gain,
         1,
         {"SetInputGain 0 -6", "SetInputGain 1 -6"}},
        {"mode",
         [](SystemControl& h) { h.faces().inputs.SetAnalogInputMode(5, "mono", 0); },
         &InputSetting::input_mode,
         5,
         {"SetStereoMode 4 0", "SetStereoMode 5 0"}},
        {"type",
         [](SystemControl& h) {
             h.faces().inputs.SetInputAnalogType(2, AnalogType::Microphone, 0);
         },
         &InputSetting::analog_type,
         2,
         {"AnalogInputModeSet 2 2", "SetInputTrim 2 5", "SetInputGain 2 0"}},
    };
    for (const Case& c : cases) {
        calls.clear();
        c.set(hub);
        EXPECT_EQ(c.writes, calls) << c.what;
        calls.clear();
        for (const auto* reach :
             SystemControl::InputReach::of(SystemControl::inputReaches(), {c.field}))
            reach->how.apply(hub, c.input);
        EXPECT_EQ(c.writes, calls) << c.what;
    }
}

// How many entries of the reach list name each field of the record, by column.
template <class Record, class How>
std::vector<std::pair<std::string, int>> reachCounts(
    const std::vector<FieldReach<Record, How>>& reaches) {
    std::vector<std::pair<std::string, int>> counts;
    size_t named = 0;
    for (const auto& field : recordTable<Record>().fields) {
        const auto count = std::count_if(reaches.begin(), reaches.end(), [&field](const auto& r) {
            return r.names(field.access.text());
        });
        counts.emplace_back(field.column, static_cast<int>(count));
    }
    for (const auto& reach : reaches)
        named += reach.fields.size();
    // No entry names a field twice, or one the record does not have.
    counts.emplace_back("(fields named)", static_cast<int>(named));
    return counts;
}

// Every field of the outputs', bands' and ducking records is named once in its reach list, so
// that each setter and the power-on find how it reaches the hardware.
TEST(OutputReachTest, NamesEveryStoredFieldOnce) {
    const struct {
        const char* list;
        std::vector<std::pair<std::string, int>> counts;
        size_t fields;
    } cases[] = {
        {"outputs", reachCounts(SystemControl::outputReaches()),
         recordTable<OutputSetting>().fields.size()},
        {"bands", reachCounts(SystemControl::bandReaches()),
         recordTable<EqBandSetting>().fields.size()},
        {"ducking", reachCounts(DuckingSettings::reaches()),
         recordTable<DuckingSetting>().fields.size()},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(c.fields + 1, c.counts.size()) << c.list;
        for (size_t k = 0; k < c.fields; ++k)
            EXPECT_EQ(1, c.counts[k].second) << c.list << " " << c.counts[k].first;
        EXPECT_EQ(static_cast<int>(c.fields), c.counts.back().second) << c.list;
    }
}

TEST_F(ReapplyTest, ABadStoredFieldFallsBackToItsDefaultAndStopsNothing) {
    settingsdb::exec(
        "UPDATE oadjsetting SET h_freq='abc', h_enabled='enable' WHERE id=2;"
        "UPDATE oadjsetting SET delay='soon' WHERE id=4;"
        "UPDATE eqinfosetting SET enabled='enable', gain='loud' WHERE id=11;"
        "UPDATE inputsetting SET input_gain='abc' WHERE id=2;"
        "UPDATE inputsetting SET input_mode='mono' WHERE id IN (4, 5);"
        "UPDATE duckingsetting SET depth='deep' WHERE id=4;"
        "UPDATE mixersetting SET mute_in2='x' WHERE id=1;");
    reload();
    const LogCapture lines;
    EXPECT_EQ(1, daemonBoardHub().powerOn.OutputAdjustmentsInit());
    EXPECT_EQ(0, daemonBoardHub().powerOn.DuckingInit());

    EXPECT_TRUE(lines.has("info",
                          "failed to OutputAdjustmentsInit, output 3: not a number: h_freq "
                          "\"abc\", gain \"loud\""));
    EXPECT_TRUE(lines.has("info",
                          "failed to OutputAdjustmentsInit, output 5: not a number: "
                          "delay \"soon\""));
    EXPECT_EQ(6u, only(calls, {"SetHighPassFilter"}).size());
    EXPECT_TRUE(has(calls, "SetHighPassFilter 2 100 0 6 1"));
    EXPECT_TRUE(has(calls, "SetEQ 2 1 500 1 0 1"));
    EXPECT_TRUE(has(calls, "SetDelay 4 0"));
    EXPECT_TRUE(has(calls, "SetAttenuator 5 0 0"));

    // The input gain: applied and stored as 0 dB; the rest of input 3 still runs.
    EXPECT_TRUE(lines.has("debug", "Invalid argument:input_gain \"abc\""));
    EXPECT_EQ("0.000000", settingsdb::cell("SELECT input_gain FROM inputsetting WHERE id=2"));
    EXPECT_TRUE(has(calls, "SetInputGain 2 0"));
    EXPECT_TRUE(has(calls, "AnalogInputModeSet 2 0"));
    EXPECT_TRUE(lines.has("info", "Ducking init error:input 5: not a number: depth \"deep\""));
    EXPECT_EQ("20", settingsdb::cell("SELECT depth FROM duckingsetting WHERE id=4"));
    EXPECT_TRUE(
        lines.has("info", "Ducking init error:mixer output 2: not a number: mute_in2 \"x\""));
    EXPECT_TRUE(has(calls, "SetMatrixMute 2 2 0"));
    EXPECT_EQ(36u, only(calls, {"SetMatrixMute"}).size());
}

}  // namespace
