#include "hardware/hardwarecontrol2d.h"

#include "control/constants.h"
#include "control/frontends.h"
#include "control/ledslots.h"
#include "control/systemcontrol.h"
#include "foundation/gpio.h"
#include "foundation/logging.h"
#include "foundation/textnumber.h"
#include "foundation/tools.h"
#include "hardware/leds/currentled.h"

// The amplifier's output paths, the device mute, phantom power and the amplifier mode.

namespace {

constexpr int kPhantomInputs = 4;
// Pin table entries: the two amplifier output paths (0: 8 and 4 ohm modes, 1: 100 V and
// 70 V), the common phantom enable, input 0's phantom power.
constexpr int kPathEntry[2] = {5, 6};
constexpr int kRelayEntry = 4;
constexpr int kPhantomEnableEntry = 7;
constexpr int kFirstPhantomEntry = 8;

// The amplifier modes by the code of the mode switches (the active switch reads 0).
struct AmpMode {
    int code;
    const char* text;
    const char* logName;
    // The output relay's line, and the output path it plays through.
    const char* relay;
    int path;
    // The amplifier outputs' limiter on a Z100 and on a Z200.
    float limiterZ100;
    float limiterZ200;
};
constexpr AmpMode kAmpModes[] = {
    {7, "100V", "100V", "1\n", 1, -5.15f, -5.15f},
    {11, "70V", "70V", "1\n", 1, -7.4f, -7.4f},
    {13, "8 Ohm", "8O", "0\n", 0, -11.3f, -8.3f},
    {14, "4 Ohm", "4O", "0\n", 0, -14.3f, -11.3f},
};

const AmpMode* ampModeOf(int code) {
    for (const AmpMode& mode : kAmpModes) {
        if (mode.code == code)
            return &mode;
    }
    return nullptr;
}

// The path opened, the other muted.
void playThrough(HardwareControl2D& control, int path) {
    control.SetPinText(kPathEntry[path], "0\n");
    control.SetPinText(kPathEntry[1 - path], "1\n");
}

}  // namespace

int HardwareControl2D::SetDeviceMuteStatus(int status) {
    LOG_INFO("set device mute status: %d", status);
    mDeviceMute = status;
    // The outputs' own mutes stay stored: the release brings them back.
    SystemControl::getInstance().SetDeviceMute(status);
    setAmpOutputMute(status);
    CurrentLed::getInstance().SetLedState(kMuteLedSlot, status);
    return 0;
}

void HardwareControl2D::setAmpOutputMute(int mute) {
    LOG_INFO("set amp mute:%d", mute);
    if (mute) {
        SetPinText(kPathEntry[0], "1\n");
        SetPinText(kPathEntry[1], "1\n");
    } else if (const AmpMode* mode = ampModeOf(mAmpMode)) {
        // Before any mode was applied the paths stay as they are.
        playThrough(*this, mode->path);
    }
    mAmpOutMuted = mute != 0;
    LOG_DEBUG("set mute: %d", mute);
}

void HardwareControl2D::SetAmpPhantomPower(int input, int on) {
    if (input < 0 || input >= kPhantomInputs)
        return;
    if (on) {
        SetPinText(kPhantomEnableEntry, "1\n");
        SetPinText(kFirstPhantomEntry + input, "1\n");
        mPhantomMask |= 1 << input;
    } else {
        SetPinText(kFirstPhantomEntry + input, "0\n");
        mPhantomMask &= ~(1 << input);
    }
    if (mPhantomMask == 0)
        SetPinText(kPhantomEnableEntry, "0\n");
    LOG_DEBUG("set channel[%d] mic phantom power:%d", input, on);
}

int HardwareControl2D::GetAmpPhantomPower() {
    const int mask = mPhantomMask;
    LOG_DEBUG("get mic in:%d", mask);
    return mask;
}

void HardwareControl2D::AMPModeSelectionHandle() {
    const int code = Tools::ReadOutputModeSwitches();
    const AmpMode* mode = ampModeOf(code);
    SystemControl& hub = SystemControl::getInstance();
    if (!IsPowerOn()) {
        if (mode) {
            hub.withRecords([&] { hub.ampMode = mode->text; });
            hub.notifyWebPageInfo(SystemControl::UpdateWebPageType, "system_settings");
        }
        return;
    }
    if (code == mAmpMode)
        return;
    LOG_INFO("amp_sel_val: %d, mode: %d", mAmpMode.load(), code);
    mAmpMode = code;
    if (hub.frontEnds)
        hub.frontEnds->ReportSwitchMode(code);
    if (mode) {
        SetPinText(kRelayEntry, mode->relay);
        if (!mAmpOutMuted)
            playThrough(*this, mode->path);
        const float limiter = hub.GetModelType() == 1 ? mode->limiterZ200 : mode->limiterZ100;
        for (int output = 0; output < 2; ++output) {
            const std::string level =
                hub.withRecords([&] { return hub.outputs[output].atte_level; });
            float dB = 0;
            if (parseDecimal(level, dB))
                hub.SetOutputAttenuator(output, dB);
            hub.SetOutputLimiter(output, limiter);
        }
        hub.withRecords([&] { hub.ampMode = mode->text; });
        LOG_INFO("AMP Mode Change :%s Mode", mode->logName);
    }
    LOG_INFO("4o8o status: %c, 70V10V status: %c", ReadGpioValue(mPins[kPathEntry[0]]),
             ReadGpioValue(mPins[kPathEntry[1]]));
    LOG_INFO("protect_event_value: %d", Tools::ReadProtectKey());
    LOG_INFO("amp module value: %c", ReadGpioValue(kAmpEnableGpio));
    hub.notifyWebPageInfo(SystemControl::UpdateWebPageType, "system_settings");
}
