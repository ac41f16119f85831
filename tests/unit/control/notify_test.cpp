// Web notifications: their gating, their texts and the readings they carry.
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "hubtest.h"
#include "interfaces/text/apibroadcaster.h"
#include "interfaces/web/wshandle.h"

namespace {

// The texts pushed to the web clients since the last call.
class Pushes {
public:
    // Texts left in the queue by earlier work are thrown away, so the first take() of a test
    // returns its own pushes only.
    Pushes() { take(); }
    std::vector<std::string> take() { return WSHandle::getInstance().TakeBroadcastMessages(); }
};

class NotifyTest : public testing::Test {
protected:
    // Fixed serial values make the pushed group text predictable. Broadcast is switched on because
    // one test turns it off, and a pending skip is consumed because it would turn the next system
    // report into an empty object.
    void SetUp() override {
        hub.faces().network.SetSerialValues({{&SerialPortSetting::baudrate, "9600"},
                                             {&SerialPortSetting::databits, "8"},
                                             {&SerialPortSetting::parity, "E"},
                                             {&SerialPortSetting::stopbits, "2"},
                                             {&SerialPortSetting::flowctrl, "disable"}});
        ApiBroadcaster::getInstance().enabled = true;
        hub.faces().device.TakeSkippedSystemReport();
    }
    void TearDown() override { logIn(false); }

    void logIn(bool on) { setWebLogin(hub, on); }

    // Members are initialized in the order of declaration: the hub is set up first, then pushes
    // drains whatever that may have queued. Swapping the two lines would lose this.
    SystemControl& hub = freshHub();
    Pushes pushes;
};

using Texts = std::vector<std::string>;

// The stored parity "E" is spelled out as "Even", and the flow control set in SetUp has no field
// in this text.
const char* kSerialGroup =
    R"({"type":"serial_port_settings","status":200,"baudrate":"9600","databits":"8",)"
    R"("parity":"Even","stopbits":"2"})";

// The four pushes made while logged out are dropped, not held back: after the login the list
// contains just the two new texts.
TEST_F(NotifyTest, SettingsGroupsAndMessagesGoOutOnlyWhileAWebUserIsLoggedIn) {
    daemonBoardHub().reports.notifyWebGroup(Concern::SerialPort);
    hub.faces().network.NotifyWebPageOnChange(Concern::SerialPort);
    daemonBoardHub().reports.notifyWebMessage("AMP Protected!!!");
    hub.notifyWebUpdateStatus();
    EXPECT_EQ(Texts{}, pushes.take());

    logIn(true);
    const LogCapture lines;
    hub.faces().network.NotifyWebPageOnChange(Concern::SerialPort);
    daemonBoardHub().reports.notifyWebMessage("IP is being used");
    const char* message = R"({"type":"MessageType","value":"IP is being used"})";
    EXPECT_EQ((Texts{kSerialGroup, message}), pushes.take());
    // For a settings group the log names the group's word as the type; for a message, as in the
    // next check, it names the message text itself.
    EXPECT_TRUE(lines.has(
        "debug",
        std::string("sendboardcast type: serial_port_settings response: ") + kSerialGroup));
    EXPECT_TRUE(lines.has(
        "debug", std::string("sendboardcast type: IP is being used response: ") + message));
}

// The enabled flag gates NotifyWebPageOnChange but not notifyWebGroup, so the same group is silent
// through the first and goes out through the second.
TEST_F(NotifyTest, TextCommandChangesAreNotPushedWhileBroadcastIsOff) {
    logIn(true);
    ApiBroadcaster::getInstance().enabled = false;
    hub.faces().network.NotifyWebPageOnChange(Concern::SerialPort);
    EXPECT_EQ(Texts{}, pushes.take());
    // The hub's own pushes go on.
    daemonBoardHub().reports.notifyWebGroup(Concern::SerialPort);
    EXPECT_EQ(Texts{kSerialGroup}, pushes.take());
}

// The word in the log and the type inside the text usually agree, but they are separate:
// Concern::Eq logs eq_settings while its text says output_settings.
TEST_F(NotifyTest, EachConcernPushesItsGroupUnderItsWord) {
    logIn(true);
    struct Case {
        Concern concern;
        const char* word;
        const char* begins;
    } cases[] = {
        {Concern::Inputs, "input_settings",
         R"({"type":"input_settings","dante":"false","status":200,"gain":)"},
        {Concern::Outputs, "output_settings",
         R"({"dante":"false","ampmode":"4 Ohm","dante_version":"2","type":"output_settings","status":200,"output0":{"delay":)"},
        // The EQ page reads the output group.
        {Concern::Eq, "eq_settings",
         R"({"dante":"false","ampmode":"4 Ohm","dante_version":"2","type":"output_settings",)"},
        {Concern::Mixer, "mixer_settings",
         R"({"type":"mixer_settings","dante":"false","dante_version":"2","ampmode":"4 Ohm","status":200,"mixer_settings":{"chout1":{"chin1":{"gain":"0","mute":"0"},)"},
        {Concern::Ducking, "ducking_settings",
         R"({"dante":"false","dante_version":"2","type":"ducking_settings","status":200,"input1":{"depth":"-20","enable":"disable","threshold":"-30","attack_time":"100","release_time":"1000"},)"},
        {Concern::OtherOutputs, "other_output_settings",
         R"({"type":"other_output_settings","dante":"false","dante_version":"2","ampmode":"4 Ohm","volc":"false","status":200,"gain":{"ch0":"-21",)"},
        {Concern::System, "system_settings", R"({"type":"system_settings","uptime":")"},
        {Concern::SerialPort, "serial_port_settings", kSerialGroup},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        // A new capture for each case keeps a line logged for an earlier concern from satisfying
        // this one.
        const LogCapture lines;
        daemonBoardHub().reports.notifyWebGroup(c.concern);
        const Texts texts = pushes.take();
        ASSERT_EQ(1u, texts.size());
        // rfind with position 0 can match only at the start, so this is a prefix test. The rest is
        // left open because it holds values such as the uptime, which change between runs.
        EXPECT_EQ(0u, texts[0].rfind(c.begins, 0)) << texts[0];
        EXPECT_TRUE(lines.has(
            "debug", std::string("sendboardcast type: ") + c.word + " response: " + texts[0]));
    }

    const LogCapture lines;
    hub.notifyWebUpdateStatus();
    // Here too the two names differ: the log says update_status, the text usb_update.
    EXPECT_EQ(Texts{R"({"type":"usb_update"})"}, pushes.take());
    EXPECT_TRUE(
        lines.has("debug", R"(sendboardcast type: update_status response: {"type":"usb_update"})"));
}

TEST_F(NotifyTest, ASkippedSystemReportPushesAnEmptyObjectOnce) {
    logIn(true);
    // The skip is used up by one report: of the two identical calls below, the first gives "{}"
    // and the second the full system group.
    hub.faces().device.SkipNextSystemReport();
    daemonBoardHub().reports.notifyWebGroup(Concern::System);
    daemonBoardHub().reports.notifyWebGroup(Concern::System);
    const Texts texts = pushes.take();
    ASSERT_EQ(2u, texts.size());
    EXPECT_EQ("{}", texts[0]);
    EXPECT_NE(std::string::npos, texts[1].find(R"("hostname":"WJ-ZEPH-B7732")")) << texts[1];
    EXPECT_NE(std::string::npos, texts[1].find(R"("clip_hold":10})")) << texts[1];
}

// No login is made in this test, yet all four texts arrive. Status 0 carries code 702 while audio
// signal detection is enabled and 700 while it is disabled; status 1 carries no code.
TEST_F(NotifyTest, PowerAndTemperatureGoOutWhoeverIsLoggedIn) {
    hub.faces().standby.SetAudioSignalDetect("enabled");
    daemonBoardHub().reports.NotifyPowerStatus(0);
    hub.faces().standby.SetAudioSignalDetect("disabled");
    daemonBoardHub().reports.NotifyPowerStatus(0);
    daemonBoardHub().reports.NotifyPowerStatus(1);
    daemonBoardHub().reports.SetReportedTemperature(41);
    daemonBoardHub().reports.NotifyTemperature();
    EXPECT_EQ((Texts{R"({"type":"power_status","status":"poweroff","codeValue":702})",
                     R"({"type":"power_status","status":"poweroff","codeValue":700})",
                     R"({"type":"power_status","status":"poweron"})", R"({"temperature":"41"})"}),
              pushes.take());
}

TEST_F(NotifyTest, TemperatureOnlyWhileTheDspIsReadyAndUptimeAsDaysAndClock) {
    // With the DSP not ready the temperature reads as -1 instead of a measured value.
    daemonBoardHub().powerOn.SetDspReady(false);
    EXPECT_EQ(-1, hub.faces().device.GetTemperature());

    EXPECT_TRUE(
        std::regex_match(hub.faces().device.GetUptime(), std::regex(R"(\d+:\d\d:\d\d:\d\d)")));
    // 90061 seconds are 86400 + 3600 + 60 + 1, so one of each unit: "1:01:01:01". Hours, minutes
    // and seconds are padded to two digits, days are not: 864000 seconds give "10:00:00:00".
    struct Case {
        int seconds;
        const char* text;
    } cases[] = {
        {90061, "1:01:01:01"}, {59, "0:00:00:59"}, {864000, "10:00:00:00"}, {0, "0:00:00:00"}};
    for (const Case& c : cases)
        EXPECT_EQ(c.text, SystemControl::FormatUptime(c.seconds));
}

}  // namespace
