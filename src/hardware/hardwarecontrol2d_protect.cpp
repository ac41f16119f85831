#include "hardware/hardwarecontrol2d.h"

#include <string>

#include "control/constants.h"
#include "control/powerrequest.h"
#include "foundation/clock.h"
#include "foundation/gpio.h"
#include "foundation/logging.h"
#include "foundation/tools.h"
#include "hardware/constants.h"
#include "hardware/eventprocess.h"
#include "hardware/leds/currentled.h"
#include "hardware/powerhandle.h"

// Amplifier protection: the DC-error line, the amplifier's protect input and over-temperature.

namespace {

constexpr int kHotDegrees = 75;
constexpr int kCooledDegrees = 60;
// The factory test's clear: the unit off this long before it is powered on again.
constexpr int kClearPowerCycleMs = 4000;

void tellWeb(const std::string& message) {
    HardwareControl2D::boardHub().reports.notifyWebMessage(message);
}

void releaseProtectionLed() {
    CurrentLed& leds = CurrentLed::getInstance();
    leds.UnlockLedSlot(kProtectionLedSlot);
    leds.SetLedState(kProtectionLedSlot, 0);
}

}  // namespace

int HardwareControl2D::AmpProtectHandler() {
    if (ReadGpioValue(kDcErrorGpio) == '1') {
        mErrorFlags |= kDcError;
        LOG_INFO("AMP DC Error!!!");
        tellWeb("AMP DC Error!!!");
    } else if (mErrorFlags & kDcError) {
        mErrorFlags &= ~kDcError;
        LOG_INFO("AMP DC Error Cleared");
    }

    if (mEventProcess->mProtectCheckOn && mProtectLatch == 0 && Tools::ReadProtectKey() == 1)
        tripProtectInput();

    // Without a sensor that reads the temperature is -1, which trips nothing.
    const int t = boardHub().faces.device.GetReportedTemperature();
    if (t >= kHotDegrees) {
        mErrorFlags |= kOverTemperature;
        LOG_INFO("AMP Temp Error!!!");
        tellWeb("Current temperature is " + std::to_string(t) + "℃, amp is disable!");
    } else if (t <= kCooledDegrees && (mErrorFlags & kOverTemperature)) {
        mErrorFlags &= ~kOverTemperature;
        LOG_INFO("AMP Temp Error Cleared");
    }

    if (mErrorFlags != 0 && !mAmpProtected) {
        LOG_INFO("amp is protected, disable amp");
        protect();
    } else if (mErrorFlags == 0 && mAmpProtected) {
        LOG_INFO("clear protected, enable amp");
        mAmpProtected = false;
        releaseProtectionLed();
        if (!mRecovered) {
            output1handle(0);
            mRecovered = true;
            LOG_INFO("recover amp");
        }
    }
    return 1;
}

void HardwareControl2D::tripProtectInput() {
    mErrorFlags |= kProtectInput;
    LOG_INFO("AMP Protected!!!");
    protect();
    mProtectLatch = 1;
}

void HardwareControl2D::protect() {
    // Not recovered before protected is seen: a factory clear that sees the protection then
    // always finds a recovery to make.
    mRecovered = false;
    mAmpProtected = true;
    CurrentLed::getInstance().SetLedStateLocked(kProtectionLedSlot, 1);
    tellWeb("AMP Protected!!!");
    output1handle(1);
}

void HardwareControl2D::output1handle(int disable) {
    // Only while on: once a power-off has begun, the enable line stays as it leaves it (low).
    std::lock_guard<std::mutex> lock(mEnableLineMutex);
    if (power.state() != PowerState::On)
        return;
    if (disable == 1) {
        LOG_INFO("output1handle  1 disable AMP");
        SetGpioValue(kAmpEnableGpio, 0);
        mAmpDisabled = true;
        return;
    }
    LOG_INFO("output1handle enable AMP");
    if (mAmpDisabled.exchange(false))
        SetGpioValue(kAmpEnableGpio, 1);
}

void HardwareControl2D::ClearAmpProtect() {
    mErrorFlags &= ~kProtectInput;
    LOG_INFO("AMP Protected Cleared");
    mAmpProtected = false;
    releaseProtectionLed();
    if (mRecovered.exchange(true))
        return;
    LOG_INFO("recover amp");
    PowerOnOffEventHandler& requests = PowerOnOffEventHandler::getInstance();
    requests.sendEvent(PowerRequest::kNetworkStandby);
    Clock::sleepMs(kClearPowerCycleMs);
    mProtectLatch = 0;
    requests.sendEvent(PowerRequest::kPowerOn);
}

void HardwareControl2D::ClearAmpProtectFlag() {
    LOG_INFO("clear protected flag");
    mErrorFlags &= ~kProtectInput;
    mAmpProtected = false;
    releaseProtectionLed();
    if (!mRecovered) {
        mProtectLatch = 0;
        mRecovered = true;
    }
}
