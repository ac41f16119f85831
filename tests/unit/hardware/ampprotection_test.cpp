// Amplifier protection on the power manager with the board's handles, on the chip simulator:
// what its recovery may do to the amplifier's enable line while the unit powers off.
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "../deadline.h"
#include "audiochaintest.h"
#include "control/duckingprocess.h"
#include "foundation/clock.h"
#include "hardware/constants.h"
#include "hardware/hardwarecontrol2d.h"

namespace {

constexpr int kAmpEnableLine = 267;

class ProtectionAtPowerOff : public AudioChainTest {
protected:
    void TearDown() override {
        chips.call("dcerror", {{"on", false}});
        AudioChainTest::TearDown();
    }

    HardwareControl2D& power = HardwareControl2D::getInstance();
};

TEST_F(ProtectionAtPowerOff, ARecoveryOnceThePowerOffHasBegunLeavesTheAmplifierDisabled) {
    hub.faces().standby.powerControlInterface(1);
    chips.call("dcerror", {{"on", true}});
    power.AmpProtectHandler();
    ASSERT_TRUE(power.mAmpProtected);
    chips.call("dcerror", {{"on", false}});

    // The power-off at the program's own pace: the check below falls well inside it.
    Clock::setSpeed(1);
    const uint64_t mark = chips.mark();
    std::thread off([this] { hub.faces().standby.powerControlInterface(0); });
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
