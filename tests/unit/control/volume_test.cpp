// The volume setters: per-output volumes, the amplifier's volume step with its mute at step 0,
// the VolC knob (never stored) and its removal, which brings back the stored volume.
#include <string>

#include <gtest/gtest.h>

#include "control/volumetable.h"
#include "hubfakes.h"
#include "hubparts.h"
#include "interfaces/text/apibroadcaster.h"
#include "interfaces/text/apicommand.h"
#include "interfaces/web/wshandle.h"

namespace {

using hubfakes::Calls;
using hubfakes::HubTest;
using hubfakes::TriggerInput;

// A text connection that keeps every line the broadcaster sends it.
class TextConnection : public ApiCommand {
public:
    // The connection is on the broadcaster's list exactly as long as it exists: joining is the
    // last step of construction and leaving the first of destruction. A test therefore receives
    // lines from the moment it declares the object until the scope ends.
    TextConnection(ApiBroadcaster* broadcaster, const HubFaces& faces)
        : ApiCommand(broadcaster, faces) {
        joinBroadcaster();
    }
    ~TextConnection() override { leaveBroadcaster(); }

    // Reports the whole length as written, so the sender never sees a short write. The data is
    // taken by length, not as a terminated string.
    int write(const char* data, int length) override {
        received.append(data, static_cast<size_t>(length));
        return length;
    }

    std::string received;
};

// Reads the stored row, not the hub's memory, so a setter that updated only its own copy would be
// caught.
std::string atteMute(int output) {
    return settingsdb::cell("SELECT atte_mute FROM oadjsetting WHERE id=" + std::to_string(output));
}

TEST(VolumeSteps, TheNearestStepAndTheLowerOneOnATie) {
    // Values outside the table end at its edges: -200 gives 0 and 5 gives 100. Step 100 is 0 dB,
    // so half of entry 99 lies exactly midway between steps 99 and 100, and the tie goes to 99.
    // Halving a float is exact, so rounding cannot tip the tie.
    const struct {
        float dB;
        int step;
    } cases[] = {
        {-21.0f, 50},
        {-200.0f, 0},
        {5.0f, 100},
        {-108.52f, 0},
        {0.0f, 100},
        {-12.0f, 66},
        {kVolumeTable[99] / 2, 99},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.step, SystemControl::FindVolumeStep(c.dB)) << c.dB;
}

TEST_F(HubTest, AnOutputVolumeIsAppliedStoredAndPushed) {
    setWebLogin(hub, true);
    // Empties the queue first, so that the single message counted below can only come from
    // SetOutputVolume.
    WSHandle::getInstance().TakeBroadcastMessages();
    EXPECT_EQ(0, hub.faces().outputs.SetOutputVolume(3, -10));
    EXPECT_EQ(Calls{"SetChannelVolume 3 -10"}, calls);
    EXPECT_EQ("-10.000000",
              settingsdb::cell("SELECT output_gain FROM otheroutputsetting WHERE id=3"));
    const auto pushed = WSHandle::getInstance().TakeBroadcastMessages();
    ASSERT_EQ(1u, pushed.size());
    EXPECT_NE(std::string::npos, pushed[0].find("\"type\":\"system_settings\""));

    calls.clear();
    // The result here is 1 for a mute that was applied, while the volume setters return 0, so the
    // two results cannot be tested alike.
    EXPECT_EQ(1, hub.faces().outputs.SetOtherOutputMute(0, 1));
    EXPECT_EQ(Calls{"SetOutputMute 0 1"}, calls);
    EXPECT_EQ("mute", atteMute(0));
    EXPECT_EQ("mute", hub.faces().outputs.GetOtherOutputSetting(0).output_mute);
}

// The rows run in order on one hub. 150 becomes 100, which is 0 dB; -3 becomes 0, which mutes and
// sends no level at all. Step 0 still has a gain text, -108.519997, the table's -108.52 held as a
// float.
TEST_F(HubTest, TheVolumeStepIsClampedAndStepZeroMutesTheAmplifier) {
    struct Case {
        int step;
        bool triggerMute;
        Calls calls;
        const char* atteMute;
        const char* groupMute;
        const char* volume;
        const char* gain;
    };
    const Case cases[] = {
        {150,
         false,
         {"setAmpOutputMute 0", "SetLedState 0 0", "SetOutputMute 0 0", "SetOutputMute 1 0",
          "SetOutPutVolume 0 100", "SetLedState 1 100"},
         "unmute",
         "off",
         "100",
         "0.000000"},
        {-3,
         false,
         {"setAmpOutputMute 1", "SetOutputMute 0 1", "SetOutputMute 1 1", "SetLedState 0 1",
          "SetLedState 1 0"},
         "mute",
         "on",
         "0",
         "-108.519997"},
        // The trigger holds the amplifier muted: the level, the bar and the texts follow.
        {30, true, {"SetOutPutVolume 0 30", "SetLedState 1 30"}, "mute", "on", "30", "-35.590000"},
    };
    TriggerInput trigger;
    for (const Case& c : cases) {
        // Chosen while the input is idle, so that the choice itself requests nothing.
        trigger.set(1);
        hub.faces().standby.SetTriggerOperation(c.triggerMute ? "mute" : "network_standby");
        // Level 0 is the active one. Changing it may itself cause hardware calls, so the list is
        // cleared only afterwards.
        trigger.set(c.triggerMute ? 0 : 1);
        calls.clear();
        EXPECT_EQ(0, hub.faces().outputs.SetSystemVolume(c.step));
        EXPECT_EQ(c.calls, calls) << c.step;
        EXPECT_EQ(c.atteMute, atteMute(0)) << c.step;
        EXPECT_EQ(c.atteMute, atteMute(1)) << c.step;
        EXPECT_EQ(c.groupMute, HubParts::outputs(hub).groups.get()[0].output_mute) << c.step;
        EXPECT_EQ(c.volume, hub.faces().device.GetSystemSetting().volume) << c.step;
        EXPECT_EQ(c.gain, hub.faces().outputs.GetOtherOutputSetting(0).output_gain) << c.step;
        EXPECT_EQ(c.gain, hub.faces().outputs.GetOtherOutputSetting(1).output_gain) << c.step;
        // The gains of the amplifier pair stay as stored.
        EXPECT_EQ("-21", settingsdb::cell("SELECT output_gain FROM otheroutputsetting WHERE id=0"));
    }

    // While amplifier protection has tripped the level bar is left alone.
    hardware->ampProtected = true;
    calls.clear();
    // The last row left the trigger active, so the mutes are not touched here either. Compared
    // with step 30 above, the missing call is the bar's "SetLedState 1 40".
    hub.faces().outputs.SetSystemVolume(40);
    EXPECT_EQ(Calls{"SetOutPutVolume 0 40"}, calls);
}

// Group 0 is sent a step from 0 to 100 under the same call name, whereas groups 1 and 2 are sent
// decibels, fractions included.
TEST_F(HubTest, AGroupVolumeReachesTheDspAsGivenAndIsNotStored) {
    // The dump is compared whole at the end, so a write to any dumped row fails the test, not just
    // one to a volume.
    const settingsdb::Rows stored = settingsdb::dump();
    const struct {
        int group;
        float dB;
        Calls calls;
    } cases[] = {
        {1, -12.5f, {"SetOutPutVolume 1 -12.5"}},
        {2, -6, {"SetOutPutVolume 2 -6"}},
    };
    for (const auto& c : cases) {
        calls.clear();
        EXPECT_EQ(0, hub.faces().outputs.WriteOutputGroupVolume(c.group, c.dB));
        EXPECT_EQ(c.calls, calls) << c.dB;
    }
    EXPECT_EQ(stored, settingsdb::dump());
}

// The order differs from SetSystemVolume: the knob sends the level before it unmutes the two
// outputs, and lights the mute state before it mutes them. The lists compare in order, so swapping
// two calls fails.
TEST_F(HubTest, TheKnobSetsTheVolumeWithoutStoringItAndItsRemovalBringsBackTheStoredOne) {
    const settingsdb::Rows stored = settingsdb::dump();
    EXPECT_EQ(0, daemonBoardHub().reports.SetSystemVolumeByVolc(80));
    EXPECT_EQ((Calls{"setAmpOutputMute 0", "SetLedState 0 0", "SetOutPutVolume 0 80",
                     "SetOutputMute 0 0", "SetOutputMute 1 0", "SetLedState 1 80"}),
              calls);
    calls.clear();
    EXPECT_EQ(0, daemonBoardHub().reports.SetSystemVolumeByVolc(-5));
    EXPECT_EQ((Calls{"setAmpOutputMute 1", "SetLedState 0 1", "SetOutputMute 0 1",
                     "SetOutputMute 1 1", "SetLedState 1 0"}),
              calls);
    // The settings in memory follow the knob, here -5 clamped to step 0, although the stored rows
    // do not. Readers of the hub see what is heard.
    EXPECT_EQ("mute", hub.faces().outputs.GetOutputSetting(0).atte_mute);
    EXPECT_EQ("0", hub.faces().device.GetSystemSetting().volume);
    // During a power-on the sequence owns the output mutes.
    hardware->powerOnRunning = true;
    calls.clear();
    EXPECT_EQ(0, daemonBoardHub().reports.SetSystemVolumeByVolc(80));
    EXPECT_EQ((Calls{"setAmpOutputMute 0", "SetLedState 0 0", "SetOutPutVolume 0 80",
                     "SetLedState 1 80"}),
              calls);
    hardware->powerOnRunning = false;
    // Step 80 is -6.01 dB, written with six decimals as for any gain computed from a step.
    EXPECT_EQ("-6.010000", hub.faces().outputs.GetOtherOutputSetting(0).output_gain);
    EXPECT_EQ(stored, settingsdb::dump());

    // Each knob change is announced on the text connections while broadcast is on.
    TextConnection telnet(&ApiBroadcaster::getInstance(), hub.faces());
    daemonBoardHub().reports.SetSystemVolumeByVolc(50);
    EXPECT_EQ("OutputGain 1 -21\r\nOutputGain 2 -21\r\n", telnet.received);
    ApiBroadcaster::getInstance().enabled = false;
    daemonBoardHub().reports.SetSystemVolumeByVolc(80);
    // The broadcaster is a single shared instance, so it must be switched on again or later tests
    // would get no lines.
    ApiBroadcaster::getInstance().enabled = true;
    EXPECT_EQ("OutputGain 1 -21\r\nOutputGain 2 -21\r\n", telnet.received);
    EXPECT_EQ(stored, settingsdb::dump());

    // Unplugged: the stored -21 dB of both amplifier outputs is step 50 again.
    calls.clear();
    daemonBoardHub().reports.RestoreSystemVolumeAfterVolcRemoval();
    EXPECT_EQ((Calls{"setAmpOutputMute 0", "SetLedState 0 0", "SetOutputMute 0 0",
                     "SetOutputMute 1 0", "SetOutPutVolume 0 50", "SetLedState 1 50"}),
              calls);
    // The gain is the stored text "-21" again, not a recomputed "-21.000000".
    EXPECT_EQ("-21", hub.faces().outputs.GetOtherOutputSetting(0).output_gain);
    EXPECT_EQ("-21", hub.faces().outputs.GetOtherOutputSetting(1).output_gain);
    EXPECT_EQ("50", hub.faces().device.GetSystemSetting().volume);
    EXPECT_EQ(stored, settingsdb::dump());
}

}  // namespace
