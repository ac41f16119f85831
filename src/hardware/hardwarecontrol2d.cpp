/*
 * Drives the board's discrete lines: GPIO directions and levels, the amplifier's mute and enable,
 * and the wake-up sources. The constructor prepares the pins and device files before it binds the
 * power on/off handler, since requests may arrive from then on. The mute and disable methods take
 * a flag and write the opposite level, while the amplifier readiness check runs a script for each
 * GPIO it reads.
 */
#include "hardware/hardwarecontrol2d.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <vector>

#include "control/constants.h"
#include "control/ledslots.h"
#include "foundation/clock.h"
#include "foundation/gpio.h"
#include "foundation/logging.h"
#include "foundation/textnumber.h"
#include "foundation/tools.h"
#include "hardware/constants.h"
#include "hardware/eventprocess.h"
#include "hardware/leds/currentled.h"
#include "hardware/powerhandle.h"

namespace {

constexpr std::array<int, 12> kPinTable = {96, 97, 98, 99, 266, 232, 263, 233, 131, 130, 141, 139};
// Entries 0..3 are inputs, the others outputs; from entry 7 on, phantom power (off at start).
constexpr int kFirstOutputPin = 4;
constexpr int kFirstPhantomPin = 7;

}  // namespace

HardwareControl2D& HardwareControl2D::getInstance() {
    // Never destroyed: other threads use it until the process ends.
    static HardwareControl2D* instance = new HardwareControl2D();
    return *instance;
}

HardwareControl2D::HardwareControl2D() : mEventProcess(new EventProcess(*this)), mPins(kPinTable) {
    // A failed open leaves mWakeupFd negative, and both wake-up controls then return without
    // writing.
    mWakeupFd = open(kWakeupDevice, O_RDWR | O_CLOEXEC);
    if (mWakeupFd < 0)
        LOG_ERROR("failed to open %s", kWakeupDevice);
    for (int entry = 0; entry < kPinCount; ++entry) {
        ExportGpio(mPins[entry]);
        if (entry < kFirstOutputPin)
            SetDirectionIn(mPins[entry]);
        else
            SetDirectionOut(mPins[entry]);
        if (entry >= kFirstPhantomPin)
            SetPinText(entry, "0\n");
    }
    ExportGpio(kDcErrorGpio);
    SetDirectionIn(kDcErrorGpio);
    openVolcDetectLine();
    // Last: the queue's thread may carry out a request at once.
    PowerOnOffEventHandler::getInstance().bind(this);
}

bool HardwareControl2D::IsPowerOn() const {
    // The unit counts as on until the power-off has finished, so the monitoring loop's checks
    // still see it as on meanwhile.
    const PowerState state = power.state();
    return state == PowerState::On || state == PowerState::PoweringOff;
}

void HardwareControl2D::SetSleepInProgress(bool on) {
    mPowerOnHeld = on;
    mSleepEntered = on;
}

void HardwareControl2D::muteoutput(int mute) {
    LOG_INFO("pre mute : %d", mute);
    // The line is active low: a nonzero mute writes 0.
    SetGpioValue(kPreMuteGpio, mute ? 0 : 1);
}

void HardwareControl2D::setAmpDisable(int flag) {
    SetGpioValue(kAmpEnableGpio, flag ? 0 : 1);
}

void HardwareControl2D::setAmpMute(int flag) {
    setAmpDisable(flag);
    CurrentLed::getInstance().SetLedState(kMuteLedSlot, flag);
}

void HardwareControl2D::SetPinText(int entry, const char* text) {
    if (entry >= 0 && entry < kPinCount)
        WriteGpioValue(mPins[entry], text);
}

void HardwareControl2D::audio_wakeup_ctrl(int ctrl) {
    LOG_INFO("set audio wakeup ctrl: %d", ctrl);
    if (mWakeupFd < 0)
        return;
    mAudioWakeState = ctrl;
    const auto enable = static_cast<unsigned char>(ctrl);
    // Each of the two audio sources gets its own two-byte command, source then enable; a failed
    // write is logged and does not keep the other source from getting its command.
    for (const unsigned char source : {kWakeAudioFirst, kWakeAudioSecond}) {
        const unsigned char command[2] = {source, enable};
        if (write(mWakeupFd, command, sizeof command) != sizeof command)
            LOG_ERROR("failed to write %s", kWakeupDevice);
    }
}

void HardwareControl2D::trigger_wakeup_ctrl(int ctrl) {
    LOG_INFO("set trigger wakeup ctrl: %d", ctrl);
    if (mWakeupFd < 0)
        return;
    const unsigned char command[2] = {kWakeTrigger, static_cast<unsigned char>(ctrl)};
    if (write(mWakeupFd, command, sizeof command) != sizeof command)
        LOG_ERROR("failed to write %s", kWakeupDevice);
}

// The return value is 0 in every case; the reading comes back in value, which stays 0 when the
// script call gives no positive result.
int HardwareControl2D::GetScriptGpioValue(int pin, int& value) {
    std::vector<std::string> lines;
    value = 0;
    if (Tools::myexec(std::string(kGpioValueScript) + " " + std::to_string(pin), lines) > 0)
        parseLeadingInt(lines.front(), value);
    return 0;
}

bool HardwareControl2D::CheckAmpReady(int& code) {
    int left = 0;
    int right = 0;
    GetScriptGpioValue(kAmpReadyLeftGpio, left);
    GetScriptGpioValue(kAmpReadyRightGpio, right);
    // Left goes from bit 4 up, right in the low bits: left 1 and right 0 give 0x10, not ready,
    // while 0 on both counts as ready.
    code = left << 4 | right;
    return code <= 0;
}

void HardwareControl2D::stampPowerOff() {
    // Milliseconds since the Clock's own epoch, so the stamp compares only with other Clock times.
    mPowerOffTime =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch())
            .count();
}
