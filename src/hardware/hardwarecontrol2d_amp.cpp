#include "hardware/hardwarecontrol2d.h"

#include <string>

#include "control/constants.h"
#include "control/frontends.h"
#include "control/ledslots.h"
#include "foundation/gpio.h"
#include "foundation/logging.h"
#include "foundation/textnumber.h"
#include "foundation/tools.h"
#include "hardware/audio/outputhandle_2d.h"
#include "hardware/boardaudiochain.h"
#include "hardware/leds/currentled.h"

// The amplifier's output paths, the device mute, phantom power and the amplifier mode.

namespace {

// Pin table entries: the two amplifier output paths (0: 8 and 4 ohm modes, 1: 100 V and
// 70 V), the common phantom enable, input 0's phantom power.
constexpr int kPathEntry[2] = {5, 6};
constexpr int kRelayEntry = 4;
constexpr int kPhantomEnableEntry = 7;
constexpr int kFirstPhantomEntry = 8;

// What a mode sets in the signal processor on one model: output group 1's volume (dB) and the
// amplifier outputs' limiter (dB).
struct ModelLevels {
    int groupVolume;
    float limiter;
};

// The amplifier modes by the code of the mode switches (the active switch reads 0). The 100 V
// and 70 V modes are the voltage-line modes: the relay closed, output path 1, the signal
// processor's voltage-line mode and 80 Hz high-pass on.
struct AmpMode {
    int code;
    const char* text;
    const char* logName;
    bool voltageLine;
    ModelLevels z100;
    ModelLevels z200;
};
constexpr AmpMode kAmpModes[] = {
    {7, "100V", "100V", true, {17, -5.15f}, {17, -5.15f}},
    {11, "70V", "70V", true, {14, -7.4f}, {14, -7.4f}},
    {13, "8 Ohm", "8O", false, {10, -11.3f}, {13, -8.3f}},
    {14, "4 Ohm", "4O", false, {7, -14.3f}, {10, -11.3f}},
};

// The amplifier outputs' dynamics in every mode: the step, and the value of each model; their
// base level.
constexpr int kDynamicsStep = 13;
constexpr int kDynamicsZ100 = 16104;
constexpr int kDynamicsZ200 = 24162;
constexpr float kBaseLevelDb = 0.0f;
constexpr int kAmpModeGroup = 1;
constexpr int kAmplifierOutputs = 2;

const AmpMode* ampModeOf(int code) {
    for (const AmpMode& mode : kAmpModes) {
        if (mode.code == code)
            return &mode;
    }
    return nullptr;
}

// The mode's path opened, the other muted.
void playThrough(HardwareControl2D& control, const AmpMode& mode) {
    const int path = mode.voltageLine ? 1 : 0;
    control.SetPinText(kPathEntry[path], "0\n");
    control.SetPinText(kPathEntry[1 - path], "1\n");
}

// The relay, the paths (unless muted), the signal processor's settings and the hub's text of
// the mode. Without the board's output handle (a test's stand-in) only the hub's settings.
void applyAmpMode(HardwareControl2D& control, const AmpMode& mode, bool pathsMuted,
                  OutputHandle_2D* dsp) {
    const BoardHub& hub = HardwareControl2D::boardHub();
    OutputsControl& outputs = hub.faces.outputs;
    control.SetPinText(kRelayEntry, mode.voltageLine ? "1\n" : "0\n");
    if (!pathsMuted)
        playThrough(control, mode);
    const bool z200 = hub.faces.device.GetModelType() == 1;
    const ModelLevels& levels = z200 ? mode.z200 : mode.z100;
    for (int output = 0; output < kAmplifierOutputs; ++output) {
        if (dsp)
            dsp->SetBaseLevel(output, kBaseLevelDb);
        // The stored attenuation again, on the new base level.
        const std::string level = outputs.GetOutputSetting(output).atte_level;
        float dB = 0;
        if (parseDecimal(level, dB))
            outputs.SetOutputAttenuator(output, dB);
        if (dsp)
            dsp->SetOutputDynamics(output, kDynamicsStep, z200 ? kDynamicsZ200 : kDynamicsZ100);
        hub.powerOn.SetOutputLimiter(output, levels.limiter);
    }
    if (dsp) {
        dsp->SetVoltageLineMode(mode.voltageLine ? 1 : 0);
        dsp->SetOutPutVolume(kAmpModeGroup, levels.groupVolume, 0);
        dsp->SetHighPass80(mode.voltageLine ? 1 : 0);
    }
    hub.reports.SetAmpMode(mode.text);
    LOG_INFO("AMP Mode Change :%s Mode", mode.logName);
}

}  // namespace

int HardwareControl2D::SetDeviceMuteStatus(int status) {
    LOG_INFO("set device mute status: %d", status);
    mDeviceMute = status;
    // The outputs' own mutes stay stored: the release brings them back.
    boardHub().powerOn.SetDeviceMute(status);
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
        playThrough(*this, *mode);
    }
    mAmpOutMuted = mute != 0;
    LOG_DEBUG("set mute: %d", mute);
}

void HardwareControl2D::SetAmpPhantomPower(int input, int on) {
    if (input < 0 || input >= kAnalogInputCount)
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
    BoardReports& reports = boardHub().reports;
    if (!IsPowerOn()) {
        if (mode) {
            reports.SetAmpMode(mode->text);
            reports.notifyWebGroup(Concern::System);
        }
        return;
    }
    if (code == mAmpMode)
        return;
    LOG_INFO("amp_sel_val: %d, mode: %d", mAmpMode.load(), code);
    mAmpMode = code;
    reports.ReportSwitchMode(code);
    OutputHandle_2D* dsp = BoardAudioChain::dsp();
    if (dsp)
        dsp->SetAmpModeSwitch(1);
    LOG_INFO("mAmpOutMuted: %d, mAmpProtected: %d", mAmpOutMuted.load(), mAmpProtected.load());
    if (mode)
        applyAmpMode(*this, *mode, mAmpOutMuted, dsp);
    LOG_INFO("4o8o status: %c, 70V10V status: %c", ReadGpioValue(mPins[kPathEntry[0]]),
             ReadGpioValue(mPins[kPathEntry[1]]));
    LOG_INFO("protect_event_value: %d", Tools::ReadProtectKey());
    LOG_INFO("amp module value: %c", ReadGpioValue(kAmpEnableGpio));
    reports.notifyWebGroup(Concern::System);
}
