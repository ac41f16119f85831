// The direct power commands, reboot and factory reset, and the Dante module switch.
#include <sys/stat.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "hubfakes.h"
#include "interfaces/web/wshandle.h"

namespace {

using hubfakes::Calls;
using hubfakes::HubTest;

using Commands = std::vector<std::vector<std::string>>;

// The sequence has finished when powerControlInterface returns, so the calls can be compared at
// once, with no waiting.
TEST_F(HubTest, PowerCommandsRunTheSequenceOnTheCallingThread) {
    const LogCapture lines;
    EXPECT_EQ(0, hub.faces().standby.powerControlInterface(1));
    EXPECT_EQ(0, hub.faces().standby.powerControlInterface(0));
    EXPECT_EQ((Calls{"device_poweron", "device_poweroff"}), calls);
    EXPECT_TRUE(lines.has("info", "powerControlInterface poweron"));
    EXPECT_TRUE(lines.has("info", "powerControlInterface poweroff"));
}

TEST_F(HubTest, RebootPowersOffFirst) {
    const CallLog board;
    const LogCapture lines;
    EXPECT_EQ(0, hub.faces().standby.rebootDevice());
    // Hardware calls and system commands are recorded apart: calls holds the power-off, board
    // holds the reboot.
    EXPECT_EQ(Calls{"device_poweroff"}, calls);
    EXPECT_EQ((Commands{{"reboot"}}), board.calls());
    EXPECT_TRUE(lines.has("info", "rebootDevice"));
}

TEST_F(HubTest, AFactoryResetPowersOffRemovesTheLoginAndWipesTheUserData) {
    const KeepFile passwd("/etc/passwd");
    const KeepFile shadow("/etc/shadow");
    // The name kept here must be the one handed to deluser below, which shows that the reset takes
    // the login from the user record.
    UserRecord user = hub.faces().accounts.GetUserRecord();
    user.username = "installer";
    hub.faces().accounts.KeepUserRecord(user);
    const CallLog board;
    EXPECT_EQ(0, hub.faces().standby.resetDevice());
    EXPECT_EQ(Calls{"device_poweroff"}, calls);
    EXPECT_EQ((Commands{{"deluser", "installer"}, {"reboot"}}), board.calls());
    struct stat info {};
    // stat fails because the database file itself is gone, not just emptied.
    EXPECT_NE(0, stat(kDatabasePath, &info));
}

TEST_F(HubTest, TheDanteSwitchPowersTheModuleStartsItsLinkAndTellsTheWebPage) {
    setWebLogin(hub, true);
    WSHandle::getInstance().TakeBroadcastMessages();
    hardware->cardInserted = false;
    daemonBoardHub().powerOn.SetDantePlugged(1);
    EXPECT_EQ((Calls{"Dante_Plugged 1", "StartDanteLink"}), calls);
    EXPECT_EQ("true", hub.faces().device.GetDeviceState().dantePlugged);
    EXPECT_EQ("1", hub.faces().device.GetDeviceState().danteCard);
    hardware->cardInserted = true;
    // The card state is read from the hardware again: cardInserted false gave "1" above, true
    // gives "2".
    hub.UpdateDanteCardState();
    EXPECT_EQ("2", hub.faces().device.GetDeviceState().danteCard);

    calls.clear();
    daemonBoardHub().powerOn.SetDantePlugged(0);
    // Switching off only cuts the module's power; no link call follows.
    EXPECT_EQ(Calls{"Dante_Plugged 0"}, calls);
    EXPECT_EQ("false", hub.faces().device.GetDeviceState().dantePlugged);
    const auto pushed = WSHandle::getInstance().TakeBroadcastMessages();
    // Plugging, the card update and unplugging leave two texts in all, and the last one carries
    // the switched-off state.
    ASSERT_EQ(2u, pushed.size());
    EXPECT_NE(std::string::npos, pushed[1].find("\"dante\":\"false\""));
}

}  // namespace
