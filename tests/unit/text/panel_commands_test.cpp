// The Dante, blink, broadcast and clip-hold commands, and the handlers that no table entry
// reaches: answers on the asking and on another connection, pushes, and what they store.
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "commandtest.h"

namespace {

using commandtest::Calls;
using commandtest::Case;
using commandtest::CommandTest;

// The switch is stored as "0" or "1", although the command and its answer say off and on.
constexpr const char* kBroadcast = "SELECT value FROM config_settings WHERE key='broadcast_enable'";
constexpr const char* kClipHold = "SELECT value FROM config_settings WHERE key='clip_hold_time'";

// A connect request is a number followed by channel@device, with or without quotes. The module is
// called with the device first: "1 Ch1@Desk" becomes "ConnectChannel Desk Ch1 1". Quotes are taken
// off for the call and put back in the answer, and control characters are escaped in the answer
// but reach the module unchanged.
TEST_F(CommandTest, DanteCommandsAnswerBeforeTheModuleActs) {
    hardware->connectStatus = "Ch1@Desk";
    // An empty Calls{} demands that no call reached the module, while a case that leaves it out
    // does not check the calls. The malformed requests use the empty form, so they must be stopped
    // before the module link.
    check({
        {"ConnectDANTE 1 Ch1@Desk", "DanteConnect 1 \"Ch1@Desk\"\r\n",
         "DanteConnect 1 \"Ch1@Desk\"\r\n", nullptr, Calls{"ConnectChannel Desk Ch1 1"}},
        {"ConnectDANTE  2 \"Left@Stage-Box\" ", "DanteConnect 2 \"Left@Stage-Box\"\r\n",
         "DanteConnect 2 \"Left@Stage-Box\"\r\n", nullptr,
         Calls{"ConnectChannel Stage-Box Left 2"}},
        // The number goes on as it is; the module link acts on channels 1 and 2.
        {"ConnectDANTE 7 a@b", "DanteConnect 7 \"a@b\"\r\n", "DanteConnect 7 \"a@b\"\r\n", nullptr,
         Calls{"ConnectChannel b a 7"}},
        {"ConnectDANTE 1 Ch1Desk", "Invalid Command: 1 Ch1Desk\r\n", "", nullptr, Calls{}},
        {"ConnectDANTE Ch1@Desk", "Invalid Command: Ch1@Desk\r\n", "", nullptr, Calls{}},
        {"ConnectDANTE x Ch1@Desk", "Invalid Command: x Ch1@Desk\r\n", "", nullptr, Calls{}},
        {"ConnectDANTE", "Invalid Command:\r\n", "", nullptr, Calls{}},
        // Names reach the other connections as data, their control characters escaped.
        {"ConnectDANTE 1 C\x1b[2Jh@D\x07", "DanteConnect 1 \"C\\x1b[2Jh@D\\x07\"\r\n",
         "DanteConnect 1 \"C\\x1b[2Jh@D\\x07\"\r\n", nullptr,
         Calls{"ConnectChannel D\x07 C\x1b[2Jh 1"}},
        {"ConnectStatus 1", "DanteConnect 1 \"Ch1@Desk\"\r\n", "", nullptr, Calls{}},
        {"ConnectStatus 3", "DanteConnect 3 \"\"\r\n", "", nullptr, Calls{}},
        {"ConnectStatus", "Invalid Command\r\n", "", nullptr},
        {"ConnectStatus \t", "Invalid Command\r\n", "", nullptr},
        {"ConnectStatus x", "Invalid Command: x\r\n", "", nullptr},
        {"Disconnect 2", "DanteDisconnect 2\r\n", "DanteDisconnect 2\r\n", nullptr,
         Calls{"DisconnectChannel 2"}},
        {"Disconnect", "Invalid Command\r\n", "", nullptr, Calls{}},
        {"Disconnect two", "Invalid Command: two\r\n", "", nullptr, Calls{}},
        {"DanteInserted", "", "", nullptr},
        {"DanteInserted sta", "DanteInserted 0\r\n", "", nullptr},
    });
    hardware->cardInserted = true;
    daemonBoardHub().powerOn.SetDantePlugged(1);
    // Throws away whatever the plugged-in report pushed; left in place, it would be counted
    // against the next case, which expects no push.
    WSHandle::getInstance().TakeBroadcastMessages();
    check({{"DanteInserted  sta", "DanteInserted 1\r\n", "", nullptr}});
    // What the module reported is data too.
    hardware->connectStatus = "C\r\nh@D";
    // Unescaped, the line end inside the name would split the answer into two lines for whoever
    // reads it.
    check({{"ConnectStatus 1", "DanteConnect 1 \"C\\x0d\\x0ah@D\"\r\n", "", nullptr}});
}

// In these cases the request does reach the module link, and its result picks the answer: invalid
// gives "Invalid Command" with the arguments, busy names the command and channel followed by
// "busy". Neither is told to the second connection, since nothing changed. In the first case the
// channel name is empty, hence the two blanks in the recorded call.
TEST_F(CommandTest, DanteRequestsTheModuleLinkRefusesAreNotAnsweredAsDone) {
    hardware->danteRefusal = DanteModule::kRequestInvalid;
    check({
        {"ConnectDANTE 1 @Desk", "Invalid Command: 1 @Desk\r\n", "", nullptr,
         Calls{"ConnectChannel Desk  1"}},
        {"Disconnect 70000", "Invalid Command: 70000\r\n", "", nullptr,
         Calls{"DisconnectChannel 70000"}},
    });
    hardware->danteRefusal = DanteModule::kRequestBusy;
    check({
        {"ConnectDANTE 2 Ch2@Desk", "DanteConnect 2 busy\r\n", "", nullptr,
         Calls{"ConnectChannel Desk Ch2 2"}},
        {"Disconnect 2", "DanteDisconnect 2 busy\r\n", "", nullptr, Calls{"DisconnectChannel 2"}},
    });
}

// "station" switches blinking on because it contains "on", but "ON" is refused, as the search
// respects case. A state query is neither pushed nor told to the other connection.
TEST_F(CommandTest, BlinkIsHeldInMemoryOnly) {
    check({
        {"Blink sta", "Blink off\r\n", "", nullptr},
        {"Blink on", "Blink on\r\n", "Blink on\r\n", "\"blink\":\"enabled\""},
        {"Blink sta", "Blink on\r\n", "", nullptr},
        {"Blink off", "Blink off\r\n", "Blink off\r\n", "\"blink\":\"disabled\""},
        {"Blink station", "Blink on\r\n", "Blink on\r\n", "\"blink\":\"enabled\""},
        {"Blink ON", "Invalid value\r\n", "", nullptr},
    });
    // Blinking was last switched on, so a stored setting would show up here.
    EXPECT_EQ("<none>", settingsdb::cell("SELECT value FROM config_settings WHERE key='blink'"));
}

// Switching broadcasts off only stops the telling: the asker is still answered and "ClipHold 20"
// is still stored. The switch itself is never told to the other connection, not even when it goes
// back on. An unknown word gets no answer and leaves the stored value alone.
TEST_F(CommandTest, BroadcastOffSilencesTheOtherConnectionsAndTheWebPage) {
    // The order matters: the lines after "Broadcast off" run in silence, and the last one shows
    // that "Broadcast on" brings back both the second connection's copy and the push.
    check({
        {"Broadcast sta", "Broadcast on\r\n", "", nullptr},
        {"Broadcast off", "Broadcast off\r\n", "", nullptr, std::nullopt, kBroadcast, "0"},
        {"Blink on", "Blink on\r\n", "", nullptr},
        {"ClipHold 20", "ClipHold 20\r\n", "", nullptr, std::nullopt, kClipHold, "20"},
        {"Broadcast sta", "Broadcast off\r\n", "", nullptr},
        {"Broadcast maybe", "", "", nullptr, std::nullopt, kBroadcast, "0"},
        {"Broadcast", "", "", nullptr},
        {"Broadcast  on ", "Broadcast on\r\n", "", nullptr, std::nullopt, kBroadcast, "1"},
        {"Blink off", "Blink off\r\n", "Blink off\r\n", "\"blink\":\"disabled\""},
    });
}

// The answer repeats the number asked for, but the push carries the stored one, so "ClipHold 99"
// is answered with 99 and pushed as 60. Reading stops at the first character that is no digit,
// which makes "7s" a 7; text without a number is not answered at all.
TEST_F(CommandTest, ClipHoldStoresOneToSixtySeconds) {
    // The 60 has to be stored first, because the two out-of-range cases after it expect to find it
    // unchanged.
    check({
        {"ClipHold sta", "ClipHold 10\r\n", "", nullptr},
        {"ClipHold 60", "ClipHold 60\r\n", "ClipHold 60\r\n", "\"clip_hold\":60", std::nullopt,
         kClipHold, "60"},
        // Announced as asked, but out of range: nothing stored.
        {"ClipHold 99", "ClipHold 99\r\n", "ClipHold 99\r\n", "\"clip_hold\":60", std::nullopt,
         kClipHold, "60"},
        {"ClipHold 0", "ClipHold 0\r\n", "ClipHold 0\r\n", "\"clip_hold\":60"},
        {"ClipHold 7s", "ClipHold 7\r\n", "ClipHold 7\r\n", "\"clip_hold\":7", std::nullopt,
         kClipHold, "7"},
        {"ClipHold sta", "ClipHold 7\r\n", "", nullptr},
        {"ClipHold abc", "", "", nullptr},
        {"ClipHold", "", "", nullptr, std::nullopt, kClipHold, "7"},
    });
}

// The handlers without a table entry, run as an entry would run them: "Name:args".
class UnlistedTest : public CommandTest {
protected:
    // Hides the base class's check() and calls the handler directly, without the command table. A
    // case must state its hardware calls here, since they are read without testing whether they
    // are present.
    void check(const std::vector<Case>& cases) {
        // A name that is not in this table makes at() throw, which fails the test.
        static const std::map<std::string, ApiCommand::Handler> handlers = {
            {"ApiPower", &ApiCommand::ApiPower},
            {"ApiLock", &ApiCommand::ApiLock},
            {"ApiUnlock", &ApiCommand::ApiUnlock},
            {"ApiIpLoginSet", &ApiCommand::ApiIpLoginSet},
            {"ApiPwCtrlSet", &ApiCommand::ApiPwCtrlSet},
            {"ApiIpTimeoutSet", &ApiCommand::ApiIpTimeoutSet},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.line);
            // Only the first colon separates, and nothing is trimmed: "ApiPower: ON" passes " ON"
            // with its blank to the handler.
            const size_t colon = c.line.find(':');
            calls.clear();
            (asker.*handlers.at(c.line.substr(0, colon)))(c.line.substr(colon + 1));
            EXPECT_EQ(c.reply, asker.take());
            EXPECT_EQ("", other.take());
            const std::vector<std::string> pushed = WSHandle::getInstance().TakeBroadcastMessages();
            // Only the number of pushes is checked, not their text: an empty string in a case
            // means exactly one push, null means none.
            EXPECT_EQ(c.push ? 1u : 0u, pushed.size());
            // Only these three kinds of call are compared; others may occur without failing the
            // case.
            EXPECT_EQ(*c.hardware,
                      hubfakes::only(calls, {"device_poweron", "device_poweroff", "sendEvent"}));
            if (!c.sql.empty()) {
                EXPECT_EQ(c.stored, settingsdb::cell(c.sql));
            }
        }
    }
};

// ApiPower needs the bare word, while the other handlers accept a blank before theirs. The timeout
// must be a whole number from 1 to 60000: 0 and 60001 are refused and 60000 is taken, and a blank
// at the end does no harm but a letter does.
TEST_F(UnlistedTest, EachAnswersTheAskerOnly) {
    constexpr const char* kNeedLogin = "SELECT needLogin FROM telnet_setting";
    constexpr const char* kTimeout = "SELECT timeout FROM telnet_setting";
    constexpr const char* kPwctrl = "SELECT pwctrl FROM standby_api_settings";
    // Each state query reports what the line before it set, so the cases cannot be reordered
    // freely. The refused timeout of 0 must leave the stored 300 in place.
    check({
        // The word is compared exactly: a table entry's leading blank makes it no word.
        {"ApiPower: ON", "", "", nullptr, Calls{}},
        {"ApiPower:", "", "", nullptr, Calls{}},
        {"ApiPower:ON", "Power On Device\r\n", "", "", Calls{"device_poweron"}},
        {"ApiPower:STA", "Device Power: ON\r\n", "", nullptr, Calls{}},
        {"ApiPower:OFF", "Power Off Device\r\n", "", "", Calls{"device_poweroff"}},
        {"ApiLock: anything", "Lock\r\n", "", nullptr, Calls{}},
        {"ApiUnlock:", "Unlock\r\n", "", nullptr, Calls{}},
        {"ApiIpLoginSet: off", "IPLogin off\r\n", "", nullptr, Calls{}, kNeedLogin, "off"},
        {"ApiIpLoginSet: sta", "IPLogin off\r\n", "", nullptr, Calls{}},
        {"ApiIpLoginSet: on", "IPLogin on\r\n", "", nullptr, Calls{}, kNeedLogin, "on"},
        {"ApiIpLoginSet: x", "Invalid value\r\n", "", nullptr, Calls{}},
        {"ApiPwCtrlSet: off", "PWCTRL off\r\n", "", nullptr, Calls{"sendEvent 1"}, kPwctrl, "off"},
        {"ApiPwCtrlSet: sta", "PWCTRL off\r\n", "", nullptr, Calls{}},
        {"ApiPwCtrlSet: on", "PWCTRL on\r\n", "", nullptr, Calls{}, kPwctrl, "on"},
        {"ApiPwCtrlSet: x", "Invalid Command: x\r\n", "", nullptr, Calls{}},
        {"ApiIpTimeoutSet: 0", "Invalid value\r\n", "", nullptr, Calls{}, kTimeout, "300"},
        {"ApiIpTimeoutSet: 60001", "Invalid value\r\n", "", nullptr, Calls{}},
        {"ApiIpTimeoutSet: 12a", "Invalid value\r\n", "", nullptr, Calls{}},
        {"ApiIpTimeoutSet: ", "Invalid value\r\n", "", nullptr, Calls{}},
        {"ApiIpTimeoutSet: 120 ", "IPTimeout 120\r\n", "", nullptr, Calls{}, kTimeout, "120"},
        {"ApiIpTimeoutSet: sta", "IPTimeout 120\r\n", "", nullptr, Calls{}},
        {"ApiIpTimeoutSet:60000", "IPTimeout 60000\r\n", "", nullptr, Calls{}, kTimeout, "60000"},
    });
    // The same query was answered ON above; changing the fake's power state shows that the answer
    // follows the hardware.
    hardware->powered = false;
    check({{"ApiPower:STA", "Device Power: OFF\r\n", "", nullptr, Calls{}}});
}

}  // namespace
