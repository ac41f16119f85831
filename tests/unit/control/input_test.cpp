// The input and mixer setters: what reaches the DSP and the input stage, the stereo partner,
// the analogue types and their fade, the mixer defaults.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "hardware/audio/outputhandle_2d.h"
#include "hubfakes.h"

namespace {

using hubfakes::Calls;
using hubfakes::HubTest;
using hubfakes::only;

// Sorted by id, and ids start at 0, so element 2 belongs to input 2.
std::vector<std::string> column(const std::string& table, const std::string& name) {
    return settingsdb::column("SELECT " + name + " FROM " + table + " ORDER BY id;");
}

// Inputs 2 and 3 form a pair. A stereo pair shares gain and ducking whichever of the two is set,
// but muting one input leaves its partner alone.
TEST_F(HubTest, GainModeAndDuckingFollowTheStereoPartnerAndMuteNever) {
    // The gains are the DSP calls expected; the three lists of rows are the database values of
    // inputs 2 and 3, in that order.
    struct Case {
        const char* mode;
        Calls gains;
        std::vector<std::string> gainRows;
        std::vector<std::string> depthRows;
        std::vector<std::string> enabledRows;
    };
    const Case cases[] = {
        {"stereo",
         {"SetInputGain 2 -10", "SetInputGain 3 -10"},
         {"-10.000000", "-10.000000"},
         {"15", "15"},
         {"enable", "enable"}},
        {"mono",
         {"SetInputGain 3 -10"},
         {"0.000000", "-10.000000"},
         {"15", "20"},
         {"enable", "disable"}},
    };
    for (const Case& c : cases) {
        // Both inputs start alike in the mode of the case.
        hub.faces().inputs.SetAnalogInputMode(2, "mono", 1);
        // In mono each write reaches its own input, so both start with gain 0, depth 20 and
        // ducking off. A value still found after the change is thus one that wasn't passed on.
        for (const int input : {2, 3}) {
            hub.faces().inputs.SetInputGain(input, 0, 0);
            hub.faces().ducking.SetDuckingParameter(input, "depth", 20, 1);
            hub.faces().ducking.SetDuckingEnable(input, 0, 1);
        }
        // Set through input 3, the second of the pair, and yet both rows must hold the mode, for
        // mono as well as for stereo.
        hub.faces().inputs.SetAnalogInputMode(3, c.mode, 1);
        const auto modes = column("inputsetting", "input_mode");
        EXPECT_EQ(c.mode, modes[2]);
        EXPECT_EQ(c.mode, modes[3]);
        // Drops the calls of the preparation, so the comparison sees just those of the setter.
        calls.clear();

        // The gain is set on the second input and the depth below on the first, so both directions
        // of the pairing are covered. In stereo the DSP gets input 2 before input 3.
        EXPECT_EQ(1, hub.faces().inputs.SetInputGain(3, -10, 0));
        EXPECT_EQ(c.gains, only(calls, {"SetInputGain"})) << c.mode;
        const auto gains = column("inputsetting", "input_gain");
        // The range stops before element 4, so it holds rows 2 and 3.
        EXPECT_EQ(c.gainRows, std::vector<std::string>(gains.begin() + 2, gains.begin() + 4))
            << c.mode;

        EXPECT_EQ(1, hub.faces().ducking.SetDuckingParameter(2, "depth", 15, 0));
        hub.faces().ducking.SetDuckingEnable(2, 1, 0);
        const auto ducking = column("duckingsetting", "depth");
        EXPECT_EQ(c.depthRows, std::vector<std::string>(ducking.begin() + 2, ducking.begin() + 4))
            << c.mode;
        const auto enabled = column("duckingsetting", "enabled");
        EXPECT_EQ(c.enabledRows, std::vector<std::string>(enabled.begin() + 2, enabled.begin() + 4))
            << c.mode;

        calls.clear();
        hub.faces().inputs.SetInputMute({2}, 1);
        // Compares the whole list, so a call for input 3 would fail even in stereo.
        EXPECT_EQ(Calls{"SetInputMute 2 1"}, calls) << c.mode;
        const auto mutes = column("inputsetting", "mute");
        EXPECT_EQ("on", mutes[2]) << c.mode;
        EXPECT_EQ("off", mutes[3]) << c.mode;
        // The preparation at the top of the loop doesn't touch the mute, so it is undone here for
        // the next case.
        hub.faces().inputs.SetInputMute({2}, 0);
    }
}

TEST_F(HubTest, ASwitchToStereoGivesThePartnerTheFirstInputsDucking) {
    hub.faces().inputs.SetAnalogInputMode(4, "mono", 1);
    // The two inputs are made to differ while in mono: input 4 gets a depth of 12, input 5 a
    // threshold of -40.
    hub.faces().ducking.SetDuckingParameter(4, "depth", 12, 0);
    hub.faces().ducking.SetDuckingParameter(5, "threshold", -40, 0);
    calls.clear();

    // The switch is asked for on input 5, but the values still flow from 4 to 5. Input 5 takes the
    // depth of 12 and loses its -40 to the -30 that input 4 holds.
    EXPECT_EQ(1, hub.faces().inputs.SetAnalogInputMode(5, "stereo", 0));
    // The whole list is compared, so copying the ducking values sends nothing to the hardware.
    EXPECT_EQ((Calls{"SetStereoMode 4 1", "SetStereoMode 5 1"}), calls);
    EXPECT_EQ("12", settingsdb::cell("SELECT depth FROM duckingsetting WHERE id=5"));
    EXPECT_EQ("-30", settingsdb::cell("SELECT threshold FROM duckingsetting WHERE id=5"));
    // Unchanged without force; only exact lower-case words.
    EXPECT_EQ(0, hub.faces().inputs.SetAnalogInputMode(4, "stereo", 0));
    EXPECT_EQ(0, hub.faces().inputs.SetAnalogInputMode(4, "Mono", 0));
}

TEST_F(HubTest, AnAnalogTypeSetsThresholdStageModeTrimAndGain) {
    // Stored beforehand, so that the gain sent again after the type change can be told from a
    // default.
    hub.faces().inputs.SetInputGain(2, -10, 0);
    hub.faces().inputs.SetAnalogInputMode(2, "mono", 1);
    calls.clear();

    // The microphone type comes out as stage mode 2 and trim 5, and the stored gain follows once
    // both are set.
    EXPECT_EQ(1, hub.faces().inputs.SetInputAnalogType(2, AnalogType::Microphone, 1));
    EXPECT_EQ((Calls{"AnalogInputModeSet 2 2", "SetInputTrim 2 5", "SetInputGain 2 -10"}), calls);
    EXPECT_EQ("-63.000000", hub.faces().inputs.GetInputSetting(2).input_threshold);
    EXPECT_EQ("microphone", settingsdb::cell("SELECT analog_type FROM inputsetting WHERE id=2"));

    // The web page's switch: another detect threshold, and the fade ends on the stored gain.
    calls.clear();
    // This setter counts inputs from 1, so {3} is the input 2 of the recorded calls. Going through
    // the unbalanced type first, with mode 1 and trim 11, makes the step back to microphone a real
    // change.
    EXPECT_EQ(0, hub.faces().inputs.SwitchInputStage({3}, AnalogType::Unbalance, std::nullopt));
    EXPECT_EQ(0, hub.faces().inputs.SwitchInputStage({3}, AnalogType::Microphone, std::nullopt));
    EXPECT_EQ((Calls{"AnalogInputModeSet 2 1", "SetInputTrim 2 11", "AnalogInputModeSet 2 2",
                     "SetInputTrim 2 5"}),
              only(calls, {"AnalogInputModeSet", "SetInputTrim"}));
    // The fades send many gains; what matters here is the last one.
    EXPECT_EQ("SetInputGain 2 -10", only(calls, {"SetInputGain"}).back());
    EXPECT_EQ("-10.000000", hub.faces().inputs.GetInputSetting(2).input_gain);
    EXPECT_EQ("-71.000000", hub.faces().inputs.GetInputSetting(2).input_threshold);

    // Not ready: stored, nothing applied.
    daemonBoardHub().powerOn.SetDspReady(false);
    calls.clear();
    // Answers 0 where the same call with a ready DSP answered 1, although the type is stored both
    // times.
    EXPECT_EQ(0, hub.faces().inputs.SetInputAnalogType(2, AnalogType::Balance, 0));
    EXPECT_TRUE(calls.empty());
    // Counted from 1 again, so this is input 1, whose row is checked last.
    EXPECT_EQ(0, hub.faces().inputs.SwitchInputStage({2}, AnalogType::Balance, std::nullopt));
    EXPECT_EQ(Calls{}, only(calls, {"AnalogInputModeSet", "SetInputTrim"}));
    EXPECT_EQ("balance", settingsdb::cell("SELECT analog_type FROM inputsetting WHERE id=2"));
    EXPECT_EQ("balance", settingsdb::cell("SELECT analog_type FROM inputsetting WHERE id=1"));
}

TEST_F(HubTest, PhantomPowerSwitchesAtOnceEvenWithTheDspOff) {
    daemonBoardHub().powerOn.SetDspReady(false);
    // The first call changes the setting and is recorded. The second changes nothing and is
    // dropped. The third changes nothing either but is forced, so two lines are expected.
    EXPECT_EQ(0, hub.SetInputPhantomPower(3, "on", 0));
    EXPECT_EQ(0, hub.SetInputPhantomPower(3, "on", 0));
    EXPECT_EQ(0, hub.SetInputPhantomPower(3, "on", 1));
    EXPECT_EQ((Calls{"SetAmpPhantomPower 3 1", "SetAmpPhantomPower 3 1"}), calls);
    EXPECT_EQ("on", settingsdb::cell("SELECT phantom_power FROM inputsetting WHERE id=3"));
}

// The fades move in steps of 7 dB on a fixed row of levels: -60, -53, -46, -39, -32, -25, -18.
// From -20 the way down starts at the next lower level, -25. The way up starts at -60 and ends on
// the gain itself, because the step from -25 to -18 would pass -20.
TEST_F(HubTest, TheTypeSwitchFadesOutAndBackToTheStoredWholeGain) {
    struct Case {
        float gain;
        Calls fadeOut;
        Calls fadeIn;
        const char* stored;
    };
    // In the second case the half decibel is lost: -12.5 fades back to -12, and -12 is what the
    // database holds afterwards. The step from -18 would lead to -11, so it stops at -12.
    const Case cases[] = {
        {-20,
         {"SetInputGain 1 -25", "SetInputGain 1 -32", "SetInputGain 1 -39", "SetInputGain 1 -46",
          "SetInputGain 1 -53"},
         {"SetInputGain 1 -60", "SetInputGain 1 -53", "SetInputGain 1 -46", "SetInputGain 1 -39",
          "SetInputGain 1 -32", "SetInputGain 1 -25", "SetInputGain 1 -20"},
         "-20.000000"},
        {-12.5,
         {"SetInputGain 1 -18", "SetInputGain 1 -25", "SetInputGain 1 -32", "SetInputGain 1 -39",
          "SetInputGain 1 -46", "SetInputGain 1 -53"},
         {"SetInputGain 1 -60", "SetInputGain 1 -53", "SetInputGain 1 -46", "SetInputGain 1 -39",
          "SetInputGain 1 -32", "SetInputGain 1 -25", "SetInputGain 1 -18", "SetInputGain 1 -12"},
         "-12.000000"},
    };
    // In mono, input 1 is switched without its partner, so no line for input 0 mixes into the
    // list.
    hub.faces().inputs.SetAnalogInputMode(0, "mono", 1);
    for (const Case& c : cases) {
        hub.faces().inputs.SetInputGain(1, c.gain, 0);
        // The case before leaves the microphone type, and switching to the same type again
        // wouldn't show a change.
        hub.faces().inputs.SetInputAnalogType(1, AnalogType::Balance, 1);
        calls.clear();
        EXPECT_EQ(0, hub.faces().inputs.SwitchInputAnalogType({2}, AnalogType::Microphone));

        // The order is the point: the amplifier stays muted around both fades, and the input
        // itself is muted while its mode and trim change. The input opens again before the fade in
        // starts at -60.
        Calls expected{"setAmpMute 1"};
        expected.insert(expected.end(), c.fadeOut.begin(), c.fadeOut.end());
        expected.insert(expected.end(), {"SetInputMute 1 1", "AnalogInputModeSet 1 2",
                                         "SetInputTrim 1 5", "SetInputMute 1 0"});
        expected.insert(expected.end(), c.fadeIn.begin(), c.fadeIn.end());
        expected.push_back("setAmpMute 0");
        EXPECT_EQ(expected, calls) << c.gain;
        EXPECT_EQ(c.stored, settingsdb::cell("SELECT input_gain FROM inputsetting WHERE id=1"));
        EXPECT_EQ("microphone", hub.faces().inputs.GetInputSetting(1).analog_type);
    }
}

// A stereo pair's new type is one store: refused for either input, it changes neither, and
// neither input's stage is set.
TEST_F(HubTest, APairsTypeIsStoredForBothInputsOrNeither) {
    // The setter is kept as a function because each case calls it twice, first refused by the
    // database and then accepted. The stored field is the answer of the accepted call, 1 for the
    // plain setter and 0 for the faded one.
    struct Case {
        const char* what;
        std::function<int(SystemControl&)> set;
        int stored;
    };
    const Case cases[] = {
        {"set",
         [](SystemControl& h) {
             // Counted from 0, while the faded switch below counts from 1: {2, 3} here and {3, 4}
             // there are the same pair.
             return h.faces().inputs.SetInputAnalogType({2, 3}, AnalogType::Microphone, 0);
         },
         1},
        {"faded switch",
         [](SystemControl& h) {
             return h.faces().inputs.SwitchInputAnalogType({3, 4}, AnalogType::Microphone);
         },
         0},
    };
    hub.faces().inputs.SetAnalogInputMode(2, "stereo", 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The trigger refuses the second input's row and lets the first one's through. If the two
        // were stored separately, input 2 would keep the new type.
        ASSERT_EQ("", settingsdb::exec("CREATE TRIGGER refuse BEFORE UPDATE ON inputsetting WHEN "
                                       "NEW.id=3 BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
        calls.clear();
        EXPECT_EQ(kNotStored, c.set(hub));
        // Dropped before the checks go on, so that the same call can succeed below and the type
        // can be put back.
        ASSERT_EQ("", settingsdb::exec("DROP TRIGGER refuse;"));
        for (const int input : {2, 3})
            EXPECT_EQ("balance", hub.faces().inputs.GetInputSetting(input).analog_type) << input;
        EXPECT_EQ((std::vector<std::string>{"balance", "balance"}),
                  settingsdb::column("SELECT analog_type FROM inputsetting WHERE id IN (2, 3);"));
        // Filtered, because this test sets no rule for what else a refused switch may send, such
        // as mutes or fade steps.
        EXPECT_EQ(Calls{}, only(calls, {"AnalogInputModeSet", "SetInputTrim"}));

        EXPECT_EQ(c.stored, c.set(hub));
        EXPECT_EQ((std::vector<std::string>{"microphone", "microphone"}),
                  settingsdb::column("SELECT analog_type FROM inputsetting WHERE id IN (2, 3);"));
        // The next case expects both inputs to be balanced after its own refusal, so the type is
        // put back.
        hub.faces().inputs.SetInputAnalogType({2, 3}, AnalogType::Balance, 0);
    }
}

TEST_F(HubTest, APhantomChangeRunsInsideTheInputMuteCycle) {
    // The paths are closed from the outputs towards the input stage, and after the change the
    // input stage is the first to open again. The phantom power must switch between the two
    // halves.
    const Calls begin{"muteoutput 1",          "SetOutputMute 2 1",  "SetOutputMute 3 1",
                      "SetClipDetectEnable 0", "setAmpOutputMute 1", "setAmpMute 1",
                      "MuteInputStage"};
    struct Case {
        const char* name;
        bool deviceMuted;
        const char* output4Mute;
        Calls end;
    };
    const Case cases[] = {
        {"plain",
         false,
         "unmute",
         {"UnmuteInputStage", "setAmpMute 0", "setAmpOutputMute 0", "muteoutput 0",
          "SetOutputMute 2 0", "SetOutputMute 3 0"}},
        // The trigger's device mute keeps the paths closed and the line outputs muted; a muted
        // line output stays muted.
        {"device muted, output 4 muted",
         true,
         "mute",
         {"UnmuteInputStage", "setAmpMute 0", "SetOutputMute 2 1"}},
    };
    hub.faces().inputs.SetAnalogInputMode(0, "stereo", 1);
    for (const Case& c : cases) {
        hub.faces().outputs.SetOtherOutputMute(2, 0);
        // The setter counts from 0, so 2 and 3 are line outputs 3 and 4. Output 3 starts unmuted
        // in both cases and output 4 as the case says.
        hub.faces().outputs.SetOtherOutputMute(3, std::string(c.output4Mute) == "mute");
        daemonBoardHub().powerOn.SetDeviceMute(c.deviceMuted);
        calls.clear();
        // Inputs count from 1 here, so these are inputs 0 and 1 of the recorded calls. The empty
        // type leaves the analogue type as it is, and just the phantom power changes.
        EXPECT_EQ(0, hub.faces().inputs.SwitchInputStage({1, 2}, std::nullopt, OnOff::On));

        Calls expected = begin;
        expected.insert(expected.end(), {"SetAmpPhantomPower 0 1", "SetAmpPhantomPower 1 1"});
        expected.insert(expected.end(), c.end.begin(), c.end.end());
        EXPECT_EQ(expected, only(calls, {"muteoutput", "SetOutputMute", "SetClipDetectEnable",
                                         "setAmpOutputMute", "setAmpMute", "MuteInputStage",
                                         "UnmuteInputStage", "SetAmpPhantomPower"}))
            << c.name;
        EXPECT_EQ("on", settingsdb::cell("SELECT phantom_power FROM inputsetting WHERE id=1"));
        // Switched off again with force, so that the next case has a change to make. The device
        // mute below belongs to the shared board hub and would reach later tests.
        hub.SetInputPhantomPower(0, "off", 1);
        hub.SetInputPhantomPower(1, "off", 1);
        daemonBoardHub().powerOn.SetDeviceMute(0);
    }
}

TEST_F(HubTest, MixerDefaultRoutesAPairAndStoresItsTwelveCrosspoints) {
    // 0x3F has six bits set, so inputs 0 to 5 are muted and at -6 dB on outputs 0 to 5. Each value
    // that the default changes can then be seen.
    hub.faces().mixer.SetMixerMute(0x3F, 0x3F, 1);
    hub.faces().mixer.SetMixerGain(0x3F, 0x3F, -6);
    calls.clear();

    // Pairs count from 0, so pair 1 is outputs 2 and 3, masks 4 and 8. Mask 21 is inputs 0, 2 and
    // 4, and 42 is inputs 1, 3 and 5: the first group opens on output 2 and the second on output
    // 3, while the crossed ways are muted. Mask 12 then sets the gain of both outputs to 0 in one
    // call.
    EXPECT_EQ(0, hub.faces().mixer.SetMixerDefault({1}));
    EXPECT_EQ((Calls{"SetMatrixMute 21 4 0", "SetMatrixMute 42 8 0", "SetMatrixMute 21 8 1",
                     "SetMatrixMute 42 4 1", "SetMatrixGain 255 12 0"}),
              calls);
    // Two rows of six inputs are the twelve crosspoints. In the mutes 0 means open, so the two
    // rows are each other's opposite.
    const settingsdb::Rows rows = settingsdb::query(
        "SELECT gain_in1, gain_in2, gain_in3, gain_in4, gain_in5, gain_in6, mute_in1, mute_in2, "
        "mute_in3, mute_in4, mute_in5, mute_in6 FROM mixersetting WHERE id IN (2, 3) ORDER BY id");
    const std::string zero = "0.000000";
    EXPECT_EQ(
        (settingsdb::Rows{{zero, zero, zero, zero, zero, zero, "0", "1", "0", "1", "0", "1"},
                          {zero, zero, zero, zero, zero, zero, "1", "0", "1", "0", "1", "0"}}),
        rows);
    // Each setter stores what it changes before it applies it.
    EXPECT_EQ("-6.000000", settingsdb::cell("SELECT gain_in1 FROM mixersetting WHERE id=0"));
    // Output 0 lies outside the pair and keeps its -6 dB, in the database and in the hub alike.
    EXPECT_EQ("-6.000000", hub.faces().mixer.GetMixerGain(0, 0));
    // Index 6 is one past the last, and the answer is an empty text, not an error.
    EXPECT_EQ("", hub.faces().mixer.GetMixerGain(6, 0));

    // An unchanged value still reaches the DSP.
    calls.clear();
    // These are masks, input 0 and output 2, a crosspoint that the default above has already
    // opened.
    hub.faces().mixer.SetMixerMute(1, 4, 0);
    EXPECT_EQ(Calls{"SetMatrixMute 1 4 0"}, calls);
}

// An unknown level and an empty one both fall back to -70.5 dB, the value of level 2.
TEST_F(HubTest, SignalDetectLevelsAndTheirFallback) {
    const struct {
        const char* level;
        float dB;
    } cases[] = {{"2", -70.5f}, {"5", -62.5f}, {"7", -59.6f}, {"9", -70.5f}, {"", -70.5f}};
    for (const auto& c : cases) {
        hub.faces().standby.SetAudioSignalDetectLevel(c.level);
        // The threshold is held as a linear value, so the expected decibels go through the same
        // conversion before the two are compared.
        EXPECT_EQ(OutputHandle::DbToLinear(c.dB),
                  daemonBoardHub().policy.GetSignalDetectThreshold())
            << c.level;
    }
}

}  // namespace
