// The audio text commands in process, against the hub with recording stand-ins for the DSP, the
// input stage and the power manager: what reaches the hardware and what is pushed to the web
// pages, which the board tests (tests/e2e/test_audio_*.py) cannot see yet. Replies, listeners'
// lines and stored values are the board tests' to check.
#include <glob.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <cjson/cJSON.h>
#include <gtest/gtest.h>

#include "commandtest.h"
#include "foundation/clock.h"
#include "foundation/config_manager.h"
#include "interfaces/web/wshandle.h"

namespace {

using hubfakes::Calls;

// The "type" of each message pushed to the web pages since the last call.
std::vector<std::string> pushedGroups() {
    std::vector<std::string> groups;
    // Taking empties the queue, so a message is reported by one call only.
    for (const std::string& text : WSHandle::getInstance().TakeBroadcastMessages()) {
        // Text that is not JSON gives a null pointer, which the cJSON calls below accept. The raw
        // text then takes the place of the type and shows in the failure message.
        cJSON* json = cJSON_Parse(text.c_str());
        const cJSON* type = cJSON_GetObjectItemCaseSensitive(json, "type");
        // The string is copied into the vector before cJSON_Delete frees the original.
        groups.push_back(cJSON_IsString(type) ? type->valuestring : text);
        cJSON_Delete(json);
    }
    return groups;
}

// The asking connection and a listening one (`other`), a web user logged in.
using AudioCommands = commandtest::CommandTest;
using commandtest::Connection;

// One typed line, the hardware calls it must make and the groups it must push, both in exact
// order.
struct AudioCase {
    const char* line;
    Calls hardware;
    std::vector<std::string> pushed;
};

// Runs the rows in order on one hub, so a row may rely on values stored by an earlier one. Calls
// are cleared before each line, but pushes are emptied only by the check after it, so a push left
// waiting before the first row counts against that row.
void expectCases(Connection& asker, Calls& calls, const std::vector<AudioCase>& cases) {
    for (const AudioCase& c : cases) {
        calls.clear();
        asker.type(c.line);
        asker.take();
        EXPECT_EQ(c.hardware, calls) << c.line;
        EXPECT_EQ(c.pushed, pushedGroups()) << c.line;
    }
}

// Also what a refused value gives: "gain11" reaches no hardware, yet the group is pushed once.
const std::vector<std::string> kInput = {"input_settings"};
// A change noted by the mode, gain or type clause pushes the group a second time.
const std::vector<std::string> kInputChanged = {"input_settings", "input_settings"};
const std::vector<std::string> kOutputs = {"output_settings"};
const std::vector<std::string> kMixer = {"mixer_settings"};
const std::vector<std::string> kDucking = {"ducking_settings"};
const std::vector<std::string> kOtherOutputs = {"other_output_settings"};
// The hub's volume setter pushes the system group itself, once for the pair.
const std::vector<std::string> kVolumePair = {"system_settings", "other_output_settings"};

// Typed inputs count from 1 and the DSP's from 0, and inputs 1 and 2 form a pair, so "input2
// gain-20" sets 0 and 1. Once input3 is mono, "input4 gain-6" sets index 3 alone. The gain of -20
// in the microphone row is the one stored by the first row.
TEST_F(AudioCommands, InputsReachTheDspAndThePhantomPower) {
    expectCases(
        asker, calls,
        {
            {"INPUT input2 gain-20", {"SetInputGain 0 -20", "SetInputGain 1 -20"}, kInputChanged},
            {"INPUT input1 gain11", {}, kInput},
            {"INPUT input3 mode mono", {"SetStereoMode 2 0", "SetStereoMode 3 0"}, kInputChanged},
            {"INPUT input4 gain-6", {"SetInputGain 3 -6"}, kInputChanged},
            // The type sets the input stage and the trim, then the gain again.
            {"INPUT input1 type microphone",
             {"AnalogInputModeSet 0 2", "SetInputTrim 0 5", "SetInputGain 0 -20",
              "AnalogInputModeSet 1 2", "SetInputTrim 1 5", "SetInputGain 1 -20"},
             kInputChanged},
            {"INPUT input3 type foo", {}, kInput},
            {"INPUT input2 phantom on", {"SetAmpPhantomPower 1 1"}, kInput},
            {"INPUT input6 phantom on", {}, kInput},
            {"INPUT input3 mute", {"SetInputMute 2 1"}, kInput},
            {"InputMute 1 1", {"SetInputMute 0 1", "SetInputMute 1 1"}, kInput},
            {"InputMute 1 2", {}, {}},
            {"InputGain sta", {}, {}},
            {"INPUT sta", {}, {}},
        });
    // One bit for each input, counted from 0: input2 is 1 << 1 = 2, and input6 has added none.
    EXPECT_EQ(2, hardware->phantomMask);
}

// Either output of a pair drives both, and setting a volume also unmutes them. Only outputs 1 and
// 2 move the LED. The rows follow on: "OUTPUT2 +" starts from the stored -20, gives -19 and lifts
// the mute set by the row before.
TEST_F(AudioCommands, OutputsReachTheDspAndTheMuteLed) {
    expectCases(asker, calls,
                {
                    {"OUTPUT1 -20",
                     {"SetChannelVolume 0 -20", "SetChannelVolume 1 -20", "SetOutputMute 0 0",
                      "SetOutputMute 1 0", "SetLedState 0 0"},
                     kVolumePair},
                    {"OUTPUT1 nan", {}, {}},
                    {"OUTPUT4 mute", {"SetOutputMute 2 1", "SetOutputMute 3 1"}, kOtherOutputs},
                    {"OUTPUT2 mute",
                     {"SetOutputMute 0 1", "SetOutputMute 1 1", "SetLedState 0 1"},
                     kOtherOutputs},
                    {"OUTPUT2 +",
                     {"SetChannelVolume 0 -19", "SetChannelVolume 1 -19", "SetOutputMute 0 0",
                      "SetOutputMute 1 0", "SetLedState 0 0"},
                     kVolumePair},
                    {"OUTPUT sta", {}, {}},
                });
}

// A line that reaches both outputs of a stereo pair stores both or neither: a refused store
// leaves the records, the database and the DSP as they were; a taken one is one transaction.
TEST_F(AudioCommands, APairsVolumeOrMuteIsStoredForBothOutputsOrNeither) {
    struct Case {
        const char* line;
        // The refusal repeats what was typed after the word OUTPUT.
        const char* refusal;
        // A table the change writes, made to refuse updates, and what the other one holds
        // afterwards.
        const char* refusingTable;
        // Run after the line has been typed again without the trigger. Ids count from 0, so
        // OUTPUT3 and its partner are rows 2 and 3.
        const char* sql;
        settingsdb::Rows stored;
    };
    const Case cases[] = {
        {"OUTPUT3 -20",
         "Invalid Command:3 -20\r\n",
         "oadjsetting",
         "SELECT output_gain FROM otheroutputsetting WHERE id IN (2, 3)",
         {{"-20.000000"}, {"-20.000000"}}},
        {"OUTPUT6 mute",
         "Invalid Command:6 mute\r\n",
         "otheroutputsetting",
         "SELECT atte_mute FROM oadjsetting WHERE id IN (4, 5)",
         {{"mute"}, {"mute"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Copies, taken before the line is typed, to compare with the hub's records after the
        // refusal.
        const std::vector<OutputSetting> outputs = hub.faces().outputs.GetOutputSettings();
        const std::vector<OtherOutputSetting> otherOutputs =
            hub.faces().outputs.GetOtherOutputSettings();
        const settingsdb::Rows before = settingsdb::dump();
        // In SQLite, ABORT undoes only the statement that was refused. Rows written earlier in the
        // same transaction stay until it is rolled back, so the equal dump below shows that the
        // rollback took place.
        ASSERT_EQ(
            "", settingsdb::exec(std::string("CREATE TRIGGER refuse BEFORE UPDATE ON ") +
                                 c.refusingTable + " BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
        calls.clear();
        asker.type(c.line);
        EXPECT_EQ(c.refusal, asker.take());
        EXPECT_EQ(Calls{}, calls);
        // Must go before the line is typed a second time, or that change would be refused as well.
        ASSERT_EQ("", settingsdb::exec("DROP TRIGGER refuse;"));
        EXPECT_EQ(before, settingsdb::dump());
        EXPECT_EQ(outputs.size(), hub.faces().outputs.GetOutputSettings().size());
        // Goes through all the outputs, so a change to one outside the pair would show too. The
        // same index reads otherOutputs, which must therefore be no shorter than outputs.
        for (size_t k = 0; k < outputs.size(); ++k) {
            EXPECT_EQ(outputs[k].atte_mute,
                      hub.faces().outputs.GetOutputSetting(static_cast<int>(k)).atte_mute);
            EXPECT_EQ(otherOutputs[k].output_gain,
                      hub.faces().outputs.GetOtherOutputSetting(static_cast<int>(k)).output_gain);
            EXPECT_EQ(otherOutputs[k].output_mute,
                      hub.faces().outputs.GetOtherOutputSetting(static_cast<int>(k)).output_mute);
        }

        // Moves the write-ahead log into the database file and cuts the log to nothing, so that
        // the one transaction expected below is the typed line's and not an earlier one.
        ASSERT_EQ("", settingsdb::exec("PRAGMA wal_checkpoint(TRUNCATE);"));
        asker.type(c.line);
        asker.take();
        EXPECT_EQ(1, settingsdb::committedTransactions());
        EXPECT_EQ(c.stored, settingsdb::query(std::string(c.sql) + ";"));
    }
}

TEST_F(AudioCommands, TheVolcKnobKeepsTheAmplifierVolume) {
    // With the knob connected, a level for OUTPUT1 no longer sets the channel volume: only the
    // unmute and the LED go out, and the system group is not pushed. OUTPUT3 works as before.
    hardware->volcConnected = true;
    expectCases(asker, calls,
                {
                    {"OUTPUT1 -20",
                     {"SetOutputMute 0 0", "SetOutputMute 1 0", "SetLedState 0 0"},
                     kOtherOutputs},
                    {"OUTPUT3 -20",
                     {"SetChannelVolume 2 -20", "SetChannelVolume 3 -20", "SetOutputMute 2 0",
                      "SetOutputMute 3 0"},
                     kVolumePair},
                });
    // expectCases takes only the asker's text, so the listener still holds the lines of the two
    // rows above.
    other.take();
    asker.type("OUTPUT1 -30");
    EXPECT_EQ("", asker.take());
    EXPECT_EQ("", other.take());
}

// The matrix calls name the input first and then the output, each as a single bit: I2 is 1 << 1 =
// 2 and O1 is 1, while O6 I5 gives 16 and 32. A clause that cannot be read does not stop the
// others, so "gainnan mute" still mutes. An equalizer change sends the bands up to the one named,
// here 1 and 2. The ducking rows expect no recorded call, just the push.
TEST_F(AudioCommands, MixerAdjustmentsAndDuckingReachTheDsp) {
    expectCases(
        asker, calls,
        {
            {"MIXER O1 I2 gain-3 unmute", {"SetMatrixGain 2 1 -3", "SetMatrixMute 2 1 0"}, kMixer},
            {"MIXER O1 I2 gain12", {}, {}},
            {"MIXER O1 I2 gainnan mute", {"SetMatrixMute 2 1 1"}, kMixer},
            {"MixerMute O6 I5 1", {"SetMatrixMute 16 32 1"}, kMixer},
            {"OADJ output1 eq band2 amp-6 enable",
             {"SetEQ 0 1 20 1 0 0", "SetEQ 0 1 500 1 -6 1"},
             kOutputs},
            // Refused by the hub, or outside the bands: nothing reaches the DSP, the group is
            // pushed all the same.
            {"OADJ output1 eq band2 amp13", {}, kOutputs},
            {"OADJ output1 eq band6 amp-6", {}, kOutputs},
            {"OADJ output1 hpbf freq200", {"SetHighPassFilter 0 200 0 6 1"}, kOutputs},
            {"OADJ output2 lpbf reset", {"SetLowPassFilter 1 12000 0 6 0"}, kOutputs},
            {"OADJ output1 atte-20", {"SetAttenuator 0 -20 0"}, kOutputs},
            {"OADJ output1 atte mute", {"SetAttenuator 0 -20 1"}, kOutputs},
            {"OADJ output1 delay2.5", {"SetDelay 0 2.5"}, kOutputs},
            {"OADJ output1 delay31", {}, kOutputs},
            {"OADJ output7 delay1", {}, {}},
            {"OADJ stat", {}, {}},
            {"DUCKING input1 enable depth-10", {}, kDucking},
            {"DUCKING input1 depth-70", {}, {}},
            {"DUCKING def", {}, kDucking},
            {"DUCKING sta", {}, {}},
        });
}

TEST_F(AudioCommands, BroadcastOffPushesNothingToTheWeb) {
    // Only the telling is switched off: the settings are still taken and the DSP is still called.
    ApiBroadcaster::getInstance().SetBroadcastEnabled(false);
    expectCases(asker, calls,
                {
                    {"INPUT input1 gain-5", {"SetInputGain 0 -5", "SetInputGain 1 -5"}, {}},
                    {"MIXER O1 I1 mute", {"SetMatrixMute 1 1 1"}, {}},
                    {"OADJ output1 delay1", {"SetDelay 0 1"}, {}},
                    {"DUCKING input3 attack10", {}, {}},
                });
    EXPECT_EQ("", other.take());
    // The broadcaster is shared by the process, so later tests would otherwise run with it off.
    ApiBroadcaster::getInstance().SetBroadcastEnabled(true);
}

// Calls the handler directly with the text that would follow the command's name, hence the leading
// blank. Without the word "mic" nothing happens. "ampgain" sets output volume 1 and "pregain" sets
// 2, and "init" sends the mode, trim and gain of each of four inputs in that order.
TEST_F(AudioCommands, MicrophoneSetUp) {
    const struct {
        const char* args;
        const char* reply;
        Calls hardware;
    } cases[] = {
        {" mic pregain-12", "set mic preout gain:-12\r\n", {"SetOutPutVolume 2 -12"}},
        // Both groups take the value after the first "gain".
        {" mic ampgain-6 pregain-3",
         "set mic ampout gain:-6\r\nset mic preout gain:-6\r\n",
         {"SetOutPutVolume 1 -6", "SetOutPutVolume 2 -6"}},
        {" mic ampgainx", "", {}},
        // The command's own reading decides: a level too small for a float is refused, though
        // it reads as 0 where a stored level is read.
        {" mic ampgain1e-50", "", {}},
        {" mic pregaininf", "", {}},
        {" ampgain-6", "", {}},
        {" mic init",
         "",
         {"AnalogInputModeSet 0 2", "SetInputTrim 0 5", "SetInputGain 0 0",
          "AnalogInputModeSet 1 2", "SetInputTrim 1 5", "SetInputGain 1 0",
          "AnalogInputModeSet 2 2", "SetInputTrim 2 5", "SetInputGain 2 0",
          "AnalogInputModeSet 3 2", "SetInputTrim 3 5", "SetInputGain 3 0"}},
    };
    for (const auto& c : cases) {
        calls.clear();
        asker.ApiMicGainSet(c.args);
        EXPECT_EQ(c.reply, asker.take()) << c.args;
        EXPECT_EQ(c.hardware, calls) << c.args;
    }
}

TEST_F(AudioCommands, VolumeAndOutputMuteOfTheUnlistedHandlers) {
    // Unlike the OUTPUT command, a level for output 1 also sets LED 1. Its step comes from the
    // same FindVolumeStep the hub offers, so the row checks that the step is sent, not which step
    // it is. Outputs 3 and 4 touch no LED. Blanks after the level are accepted, but the one before
    // it is required.
    const struct {
        const char* args;
        const char* reply;
        Calls hardware;
    } volume[] = {
        {"1 -20",
         "OutputGain 1 -20\r\nOutputGain 2 -20\r\nVOL1 -20\r\n",
         {"SetChannelVolume 0 -20", "SetChannelVolume 1 -20", "SetOutputMute 0 0",
          "SetOutputMute 1 0", "SetLedState 0 0",
          "SetLedState 1 " + std::to_string(SystemControl::FindVolumeStep(-20))}},
        {"3 -6  ",
         "OutputGain 3 -6\r\nOutputGain 4 -6\r\nVOL3 -6\r\n",
         {"SetChannelVolume 2 -6", "SetChannelVolume 3 -6", "SetOutputMute 2 0",
          "SetOutputMute 3 0"}},
        {"1 x", "Invalid volume value\r\n", {}},
        {"1 -109", "Volume Out Of Range\r\n", {}},
        {"1 1", "Volume Out Of Range\r\n", {}},
        {"7 -20", "Invalid Command:7 -20\r\n", {}},
        {"1-20", "Invalid Command:1-20\r\n", {}},
    };
    for (const auto& c : volume) {
        calls.clear();
        asker.ApiVolumeSet(c.args);
        EXPECT_EQ(c.reply, asker.take()) << c.args;
        EXPECT_EQ(c.hardware, calls) << c.args;
    }

    // The order matters: the first query sees the output muted before anything is set, and the
    // second reads back the "off" just stored. A change goes to two places, muteoutput and
    // setAmpOutputMute.
    const struct {
        const char* args;
        const char* reply;
        Calls hardware;
    } mute[] = {
        {" sta", "VOUTMute on\r\n", {}},
        {" off", "VOUTMute off\r\n", {"muteoutput 0", "setAmpOutputMute 0"}},
        {" sta", "VOUTMute off\r\n", {}},
        {" on", "VOUTMute on\r\n", {"muteoutput 1", "setAmpOutputMute 1"}},
        {" x", "Invalid value\r\n", {}},
    };
    for (const auto& c : mute) {
        calls.clear();
        asker.ApiVoutMuteSet(c.args);
        EXPECT_EQ(c.reply, asker.take()) << c.args;
        EXPECT_EQ(c.hardware, calls) << c.args;
    }
}

// Preset files are "/media/userdata/N_name"; each test starts and ends without any.
class Presets : public AudioCommands {
protected:
    void SetUp() override {
        // Clears files left by a run that was cut short before the base class sets up.
        removePresets();
        AudioCommands::SetUp();
    }
    void TearDown() override {
        removePresets();
        // The speed belongs to the whole process, so a test that raised it must not leave it so.
        Clock::setSpeed(1);
        AudioCommands::TearDown();
    }

    static void removePresets() {
        // Zeroed so that globfree can be called even when glob finds nothing.
        glob_t found{};
        if (glob("/media/userdata/[0-9]_*", 0, nullptr, &found) == 0) {
            for (size_t i = 0; i < found.gl_pathc; ++i)
                unlink(found.gl_pathv[i]);
        }
        globfree(&found);
    }
    static bool exists(const char* path) { return access(path, F_OK) == 0; }
};

TEST_F(Presets, SaveAndClear) {
    asker.ApiPresetSave(" 3 live");
    EXPECT_EQ("Save3\r\n", asker.take());
    EXPECT_TRUE(exists("/media/userdata/3_live"));
    // A preset that could not be written is answered as such.
    ASSERT_EQ(0, mkdir("/media/userdata/4_taken", 0700));
    asker.ApiPresetSave(" 4 taken");
    EXPECT_EQ("Save failed 4\r\n", asker.take());
    // Removed here because unlink, which removePresets uses, does not take directories.
    rmdir("/media/userdata/4_taken");
    // Numbers out of range, a missing name, a missing leading blank, and names with a slash or
    // made of dots.
    for (const char* refused : {" 9 live", " 0 live", " 3", "3 live", " 3 a/b", " 3 ..", ""}) {
        asker.ApiPresetSave(refused);
        EXPECT_EQ("Invalid format\r\n", asker.take()) << '"' << refused << '"';
    }

    // Of two files of one preset, a clear removes the first in name order.
    writeFile("/media/userdata/3_zz", "{}");
    asker.ApiPresetClear(" 3");
    EXPECT_EQ("Clear3\r\n", asker.take());
    EXPECT_FALSE(exists("/media/userdata/3_live"));
    EXPECT_TRUE(exists("/media/userdata/3_zz"));
    // Clear accepts extra blanks around the number, where recall refuses " 4 ".
    asker.ApiPresetClear("  3 ");
    EXPECT_EQ("Clear3\r\n", asker.take());
    EXPECT_FALSE(exists("/media/userdata/3_zz"));
    // With no file to remove, or no usable number, clear gives no answer at all. The files of
    // preset 3 are both gone by now.
    for (const char* silent : {" 3", " 9", " x", ""}) {
        asker.ApiPresetClear(silent);
        EXPECT_EQ("", asker.take()) << '"' << silent << '"';
    }
    EXPECT_EQ("", other.take());
}

TEST_F(Presets, RecallLoadsThePresetAndPowerCyclesTheUnit) {
    // Waits kept by Clock during the power cycle pass a thousand times faster.
    Clock::setSpeed(1000);
    for (const char* refused : {"4", " 9", " 4 ", " 44"}) {
        asker.ApiPresetRecall(refused);
        EXPECT_EQ("Invalid format\r\n", asker.take()) << '"' << refused << '"';
    }
    asker.ApiPresetRecall(" 4");
    EXPECT_EQ("Recall failed, no save 4\r\n", asker.take());

    // A file that cannot be read as a preset is answered like a missing one, and must not start
    // the power cycle.
    writeFile("/media/userdata/4_broken", "not a configuration");
    calls.clear();
    pushedGroups();
    asker.ApiPresetRecall(" 4");
    EXPECT_EQ("Recall failed, no save 4\r\n", asker.take());
    EXPECT_EQ(Calls{}, hubfakes::only(calls, {"sendEvent"}));
    // Otherwise preset 4 would have two files, with this one first in name order.
    unlink("/media/userdata/4_broken");

    asker.type("INPUT input1 gain-20");
    asker.ApiPresetSave(" 4 show");
    // Moves the gain away from the saved -20, so that finding -20 again can only come from the
    // recall.
    asker.type("INPUT input1 gain-5");
    asker.take();
    calls.clear();
    // Drops what the typed lines pushed, leaving the recall's own groups for the check below.
    pushedGroups();
    asker.ApiPresetRecall(" 4");
    EXPECT_EQ("Recall4\r\n", asker.take());
    EXPECT_EQ("-20.000000", hub.faces().inputs.GetInputSetting(0).input_gain);
    // Only the events are compared, since loading the preset makes many other calls. The extra
    // parentheses keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ((Calls{"sendEvent 0", "sendEvent 1"}), hubfakes::only(calls, {"sendEvent"}));
    EXPECT_EQ(
        (std::vector<std::string>{"output_settings", "mixer_settings", "input_settings",
                                  "output_settings", "ducking_settings", "other_output_settings"}),
        pushedGroups());
}

// A preset of which the settings would refuse one section is not recalled at all: none of its
// other sections is taken, and the unit is not power-cycled. So is one whose store the database
// refuses part-way (a full disk, here a trigger on a table written late).
TEST_F(Presets, RecallOfAPresetRefusedAnywhereChangesNothing) {
    const struct {
        const char* what;
        // "ON" is refused as a setting. The second case needs the accepted "on", so that the
        // refusal comes from the database and not from the check of values.
        const char* trigger;  // the preset's trigger
        const char* refusing;
    } cases[] = {
        {"a section refused", "ON", ""},
        {"the store refused", "on",
         "CREATE TRIGGER refuse BEFORE UPDATE ON telnet_setting BEGIN SELECT RAISE(ABORT, "
         "'disk full'); END;"},
    };
    Clock::setSpeed(1000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        asker.type("INPUT input1 gain-20");
        asker.ApiPresetSave(" 5 spoilt");
        ConfigSnapshot preset;
        // Loading, changing one field and saving again keeps the file readable, so only the chosen
        // trigger can be what is refused.
        ASSERT_TRUE(LoadFromJsonFile("/media/userdata/5_spoilt", preset));
        preset.devInfo.trigger = c.trigger;
        ASSERT_TRUE(SaveToJsonFile("/media/userdata/5_spoilt", preset));
        // Now the gain and the trigger both differ from the preset, and taking either would show
        // below.
        asker.type("INPUT input1 gain-5");
        asker.take();
        ASSERT_EQ("", settingsdb::exec(c.refusing));
        // Taken with the refusing trigger in place, and compared while it is still there.
        const settingsdb::Rows before = settingsdb::dump();
        calls.clear();
        pushedGroups();

        asker.ApiPresetRecall(" 5");
        EXPECT_EQ("Recall failed, no save 5\r\n", asker.take());
        // The gain in the preset is acceptable by itself, so -5 here shows that a good section is
        // held back along with the bad one.
        EXPECT_EQ("-5.000000", hub.faces().inputs.GetInputSetting(0).input_gain);
        EXPECT_EQ("off", hub.faces().device.GetSystemSetting().trigger);
        EXPECT_EQ(before, settingsdb::dump());
        EXPECT_EQ(Calls{}, hubfakes::only(calls, {"sendEvent"}));
        // The first case creates no trigger, hence IF EXISTS.
        ASSERT_EQ("", settingsdb::exec("DROP TRIGGER IF EXISTS refuse;"));
    }
}

}  // namespace
