#include "hardware/hardwarecontrol2d.h"

#include "control/ledslots.h"
#include "foundation/clock.h"
#include "foundation/gpio.h"
#include "foundation/logging.h"
#include "foundation/shellcommand.h"
#include "foundation/tools.h"
#include "hardware/constants.h"
#include "hardware/leds/currentled.h"
#include "hardware/powermethodlock.h"

// Low-power standby and the factory test's deep sleep: suspend to RAM and the way back.

namespace {

// The board's capacitors discharge before the first suspend.
constexpr int kDischargeMs = 5000;
constexpr int kWakeupPauseMs = 100;

WakeSources wantedWakeSources() {
    return HardwareControl2D::boardHub().policy.WakeSourcesWanted();
}

// A resumed board goes back to sleep while the trigger still asks for low-power standby and the
// IP-reset key is not held.
bool stillTriggered() {
    return Tools::ReadIpResetKey() != 0 &&
           HardwareControl2D::boardHub().policy.LowPowerTriggerHolds();
}

}  // namespace

bool HardwareControl2D::armWakeSources() {
    const WakeSources wanted = wantedWakeSources();
    audio_wakeup_ctrl(wanted.audio ? 1 : 0);
    Clock::sleepMs(kWakeupPauseMs);
    trigger_wakeup_ctrl(wanted.trigger ? 1 : 0);
    return wanted.audio || wanted.trigger;
}

bool HardwareControl2D::enterLowPowerStandby() {
    std::lock_guard<std::mutex> lock(mPowerMutex);
    const PowerState state = power.state();
    switch (state) {
        case PowerState::On:
            powerOffLocked(PowerState::LowPowerStandby);
            return true;
        case PowerState::DspOnly:
            powerDownDspOnly(PowerState::LowPowerStandby);
            return true;
        case PowerState::Off:
            LOG_DEBUG("device poweroff already");
            return power.transition(PowerState::LowPowerStandby);
        default:
            LOG_INFO("no sleep while %s", powerStateName(state));
            return false;
    }
}

void HardwareControl2D::device_powersleep() {
    LOG_INFO("********************** devie powersleep start...");
    LOG_INFO("poweroff eth and whole units");
    mSleepEntered = true;
    if (!enterLowPowerStandby())
        return;
    const WakeSources wanted = wantedWakeSources();
    if (!wanted.audio && !wanted.trigger) {
        // Nothing could wake the board: it would sleep for ever.
        LOG_INFO("no wake-up source is enabled, stay in network standby");
        std::lock_guard<std::mutex> lock(mPowerMutex);
        power.transition(PowerState::Off);
        mSleepEntered = false;
        return;
    }
    powerOffBoard("poweroff");
    SetGpioValue(kUnitSupplyGpio, 0);
    LOG_INFO("sleep for complete discharge of the machine");
    Clock::sleepMs(kDischargeMs);
    for (;;) {
        // Armed again before every suspend: a sleep that began while the unit was off, or a
        // setting changed since, arms what the settings ask for now.
        if (!armWakeSources())
            break;
        suspendToRam();
        if (!stillTriggered())
            break;
        LOG_INFO(
            "trigger is on, trigger operation is low power standby, still triggered, continue "
            "standby");
    }
    recoverFromSleep("============== system recovery ==============");
}

void HardwareControl2D::forceDeepSleep() {
    LOG_INFO("**************** start force deep sleep");
    mSleepEntered = true;
    if (!enterLowPowerStandby())
        return;
    trigger_wakeup_ctrl(1);
    powerOffBoard("poweroff");
    SetGpioValue(kUnitSupplyGpio, 0);
    Clock::sleepMs(kDischargeMs);
    suspendToRam();
    recoverFromSleep("========system recovery========");
}

void HardwareControl2D::suspendToRam() {
    runShellCommand(kSuspendCommand);
}

void HardwareControl2D::recoverFromSleep(const char* line) {
    LOG_INFO("%s", line);
    SetGpioValue(kUnitSupplyGpio, 1);
    PowerMethodLock::remove();
    CurrentLed& leds = CurrentLed::getInstance();
    leds.SetLedState(kPowerLedSlot, 0);
    leds.ClearReady();
    std::lock_guard<std::mutex> lock(mPowerMutex);
    power.transition(PowerState::Off);
    powerOnLocked();
}
