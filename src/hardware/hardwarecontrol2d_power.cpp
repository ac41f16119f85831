#include "hardware/hardwarecontrol2d.h"

#include <string>

#include "control/configpagehandle.h"
#include "control/constants.h"
#include "control/ledslots.h"
#include "foundation/clock.h"
#include "foundation/gpio.h"
#include "foundation/logging.h"
#include "foundation/settingwords.h"
#include "foundation/textnumber.h"
#include "foundation/tools.h"
#include "hardware/audio/inputhandle_2d.h"
#include "hardware/audio/outputhandle_2d.h"
#include "hardware/boardaudiochain.h"
#include "hardware/boardpowerscript.h"
#include "hardware/constants.h"
#include "hardware/eventprocess.h"
#include "hardware/leds/currentled.h"
#include "hardware/powermethodlock.h"

// Power-on and the power-off into network standby.

namespace {

// Pin table entries of the two amplifier output paths.
constexpr int kPathEntries[] = {5, 6};
// The amplifier's readiness: checks, and the pause after each that fails but the last.
constexpr int kReadyChecks = 61;
constexpr int kReadyPauseMs = 100;
constexpr int kLedStartPauseMs = 300;
// The input stage's supply settles before it is set up.
constexpr int kInputStageSettleMs = 3000;
constexpr int kSettleMs = 1000;
constexpr int kDspMutePauseMs = 100;
constexpr int kMuteStepMs = 200;
constexpr int kPowerOffSettleMs = 500;
constexpr int kFactoryTestPauseMs = 5000;

CurrentLed& leds() {
    return CurrentLed::getInstance();
}

void muteAmpPaths(HardwareControl2D& control) {
    for (const int entry : kPathEntries)
        control.SetPinText(entry, "1\n");
}

}  // namespace

int HardwareControl2D::device_poweron() {
    std::lock_guard<std::mutex> lock(mPowerMutex);
    return powerOnLocked();
}

int HardwareControl2D::powerOnLocked() {
    const PowerState state = power.state();
    if (state == PowerState::On || state == PowerState::PoweringOff) {
        LOG_INFO("device poweron already");
        return 0;
    }
    if (state == PowerState::LowPowerStandby || mPowerOnHeld) {
        LOG_INFO("device poweronenable true");
        return 0;
    }
    if (state == PowerState::PoweringOn) {
        LOG_INFO("device mEnable true");
        return 0;
    }
    LOG_INFO("device poweron start...");
    power.transition(PowerState::PoweringOn);
    StopAutoStandbyTimer();
    mInputDetectArmable = false;
    mPowerOnRunning = true;

    muteAmpPaths(*this);
    setAmpDisable(1);
    const BoardHub& hub = boardHub();
    if (hub.powerOn.ReloadDspEveryPower())
        PowerMethodLock::remove();
    muteoutput(1);
    runBoardPowerScript("poweron");
    for (int input = 0; input < kAnalogInputCount; ++input) {
        const bool on =
            wordOf<OnOff>(hub.faces.inputs.GetInputSetting(input).phantom_power) == OnOff::On;
        SetAmpPhantomPower(input, on ? 1 : 0);
    }
    const bool loaded = PowerMethodLock::present();
    // A chain still loaded from an earlier power-on is not started again, but it takes the
    // stored settings re-applied below like a fresh one: the register transfers open either way.
    OutputHandle_2D::SetI2CEnable(true);
    if (!loaded) {
        if (OutputHandle_2D* dsp = BoardAudioChain::dsp())
            dsp->Init(1);
        mAmpMode = 0;
    }
    // Every power-off cut the LED driver's supply, whether it kept the DSP's or not.
    leds().InitChip();
    Clock::sleepMs(kLedStartPauseMs);
    // The text is the board's own, whatever the pause.
    LOG_DEBUG("-------------------delay 10s to init nju");
    Clock::sleepMs(kInputStageSettleMs);
    if (InputHandle_2D* stage = BoardAudioChain::inputStage())
        stage->init();
    hub.powerOn.SetDspReady(true);
    if (!loaded)
        PowerMethodLock::create();
    mEventProcess->SetAdcOn(true);
    ConfigPageHandle::getInstance().initDevicePreset();
    hub.reports.NotifyPowerStatus(1);

    int code = 0;
    for (int check = 1; !CheckAmpReady(code) && check < kReadyChecks; ++check) {
        Clock::sleepMs(kReadyPauseMs);
        LOG_INFO("Amp Is Not Ready ,L:%d ,R:%d (0 mean`s ok)", code >> 4, code & 0xF);
    }
    Clock::sleepMs(kSettleMs);
    power.transition(PowerState::On);
    leds().SetLedState(kPowerLedSlot, 1);

    hub.powerOn.OutputAdjustmentsInit();
    applyOutputVolumes();
    hub.powerOn.DuckingInit();
    AMPModeSelectionHandle();
    hub.powerOn.reapplyPolicy();
    hub.powerOn.SetDantePlugged(Tools::DanDetActive());

    Clock::sleepMs(kSettleMs);
    mEventProcess->mProtectCheckOn = true;
    muteoutput(0);
    // A protection that tripped during the power-on keeps the amplifier disabled until it
    // clears (its recovery enables it).
    if (mAmpProtected) {
        mAmpDisabled = true;
        setAmpDisable(1);
    } else {
        setAmpDisable(0);
    }
    leds().SetLedState(kMuteLedSlot,
                       hub.powerOn.MuteLedState(OutputsControl::MuteLed::BothMuted, 0));
    hub.policy.PoweredOn();
    hub.reports.notifyWebGroup(Concern::System);

    mSleepEntered = false;
    mPowerOnRunning = false;
    mFtmPowerFlag = true;
    mClipCheckOn = true;
    mInputDetectArmable = true;
    LOG_INFO("device poweron end...");
    return 0;
}

void HardwareControl2D::applyOutputVolumes() {
    const BoardHub& hub = boardHub();
    const std::string gainTexts[2] = {hub.faces.outputs.GetOtherOutputSetting(0).output_gain,
                                      hub.faces.outputs.GetOtherOutputSetting(1).output_gain};
    for (int output = 0; output < 2; ++output)
        hub.powerOn.ReapplyOutputVolume(output);
    // The level bar shows the gain whose text sorts last, output 0's on a tie.
    const std::string& shown = gainTexts[1] > gainTexts[0] ? gainTexts[1] : gainTexts[0];
    float shownGain = 0;
    parseDecimal(shown, shownGain);
    leds().SetLedState(kLevelLedSlot, OutputsControl::FindVolumeStep(shownGain));
}

int HardwareControl2D::device_poweroff() {
    std::lock_guard<std::mutex> lock(mPowerMutex);
    switch (power.state()) {
        case PowerState::On:
            powerOffLocked(PowerState::Off);
            break;
        case PowerState::DspOnly:
            // Network standby asked for while the DSP listens: the DSP goes off too.
            powerDownDspOnly(PowerState::Off);
            break;
        default:
            LOG_DEBUG("device poweroff already");
            break;
    }
    return 0;
}

void HardwareControl2D::powerOffLocked(PowerState after) {
    {
        // Protection's writes of the enable line come before this or find the unit powering
        // off: the line stays as the steps below leave it.
        std::lock_guard<std::mutex> lock(mEnableLineMutex);
        power.transition(PowerState::PoweringOff);
    }
    const BoardHub& hub = boardHub();
    mClipCheckOn = false;
    // First: the hub's readers of the DSP (the ducking process) stop before its register access
    // closes below, where each of their transfers would be refused and reported.
    hub.powerOn.SetDspReady(false);
    if (OutputHandle_2D* dsp = BoardAudioChain::dsp()) {
        for (int output = 0; output < OutputHandle_2D::kChannels; ++output)
            dsp->SetOutputMute(output, 1);
    }
    Clock::sleepMs(kDspMutePauseMs);
    OutputHandle_2D::SetI2CEnable(false);
    LOG_INFO("********************** devie poweroff start...");

    armWakeSources();
    mEventProcess->mProtectCheckOn = false;
    mEventProcess->clearClipFlag();
    if (hub.powerOn.ReloadDspEveryPower())
        PowerMethodLock::remove();

    LOG_INFO("set hardware rw disable");
    muteAmpPaths(*this);
    Clock::sleepMs(kMuteStepMs);
    LOG_INFO("set amp output mute");
    setAmpDisable(1);
    Clock::sleepMs(kMuteStepMs);
    LOG_INFO("set amp disable");
    muteoutput(1);
    Clock::sleepMs(kMuteStepMs);
    LOG_INFO("set output mute");
    if (InputHandle_2D* stage = BoardAudioChain::inputStage())
        stage->MuteInputStage();

    Clock::sleepMs(kPowerOffSettleMs);
    ClearAmpProtectFlag();
    hub.reports.NotifyPowerStatus(0);
    mEventProcess->SetAdcOn(false);
    if (PowerMethodLock::present()) {
        runBoardPowerScript("poweroffWithoutdsp");
    } else {
        if (OutputHandle_2D* dsp = BoardAudioChain::dsp())
            dsp->CodecShutdown();
        const bool upgrading = hub.faces.device.GetUsbUpdateState().upgrading != 0;
        powerOffBoard(upgrading ? "poweroffBeforeUpgrade" : "poweroff");
    }
    leds().SetLedState(kPowerLedSlot, 0);
    leds().ClearReady();
    if (mFtmMode == 1) {
        LOG_INFO("FTM mode, sleep for 5 seconds, then set mFtmPowerFlag to false");
        Clock::sleepMs(kFactoryTestPauseMs);
        mFtmPowerFlag = false;
    }
    stampPowerOff();
    StopAutoStandbyTimer();
    power.transition(after);
    hub.reports.notifyWebGroup(Concern::System);
    LOG_INFO("********************** devie poweroff end...");
}

void HardwareControl2D::powerDownDspOnly(PowerState after) {
    LOG_INFO("power down the dsp");
    OutputHandle_2D::SetI2CEnable(false);
    if (OutputHandle_2D* dsp = BoardAudioChain::dsp())
        dsp->CodecShutdown();
    powerOffBoard("poweroff");
    stampPowerOff();
    power.transition(after);
}

void HardwareControl2D::powerOffBoard(const char* verb) {
    runBoardPowerScript(verb);
    // The DSP has lost its program: the next power-on downloads it again.
    PowerMethodLock::remove();
}
