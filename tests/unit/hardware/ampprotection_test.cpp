// Amplifier protection on the power manager with the board's handles, on the chip simulator:
// what its recovery may do to the amplifier's enable line while the unit powers off.
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "../control/hubtest.h"
#include "../deadline.h"
#include "ampboardclient.h"
#include "control/duckingprocess.h"
#include "foundation/clock.h"
#include "hardware/constants.h"
#include "hardware/hardwarecontrol2d.h"

namespace {

constexpr int kAmpEnableLine = 267;

class ProtectionAtPowerOff : public testing::Test {
protected:
    void SetUp() override {
        chips.call("reset");
        Clock::setSpeed(20);
        hub.inputHandle = hub.hardware->CreateInputHandle();
        hub.outputHandle = hub.hardware->CreateOutputHandle();
        hub.ducking =
            std::make_unique<DuckingProcess>(&hub, hub.hardware->CreateDuckingEnvironment());
    }
    void TearDown() override {
        chips.call("dcerror", {{"on", false}});
        hub.powerControlInterface(0);
        unlink(kPowerMethodLockFile);
        hub.ducking.reset();
        hub.outputHandle.reset();
        hub.inputHandle.reset();
        Clock::setSpeed(1);
    }

    AmpBoardClient chips;
    SystemControl& hub = freshHub();
    HardwareControl2D& power = HardwareControl2D::getInstance();
};

TEST_F(ProtectionAtPowerOff, ARecoveryOnceThePowerOffHasBegunLeavesTheAmplifierDisabled) {
    hub.powerControlInterface(1);
    chips.call("dcerror", {{"on", true}});
    power.AmpProtectHandler();
    ASSERT_TRUE(power.mAmpProtected);
    chips.call("dcerror", {{"on", false}});

    // The power-off at the program's own pace: the check below falls well inside it.
    Clock::setSpeed(1);
    const uint64_t mark = chips.mark();
    std::thread off([this] { hub.powerControlInterface(0); });
    const auto deadline = deadlineIn(std::chrono::seconds(10));
    while (power.GetPowerState() != PowerState::PoweringOff &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The DC error has cleared: protection lets go.
    power.AmpProtectHandler();
    const PowerState during = power.GetPowerState();
    off.join();

    ASSERT_EQ(PowerState::PoweringOff, during);
    EXPECT_FALSE(power.mAmpProtected);
    for (const nlohmann::json& event : chips.events(mark, "gpio"))
        EXPECT_FALSE(event["pin"] == kAmpEnableLine && event["level"] == 1) << event.dump();
    EXPECT_EQ(0, chips.call("gpio.get", {{"pin", kAmpEnableLine}})["level"]);
}

}  // namespace
