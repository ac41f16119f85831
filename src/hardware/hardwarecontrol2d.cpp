#include "hardware/hardwarecontrol2d.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "control/configpagehandle.h"
#include "control/ledslots.h"
#include "control/systemcontrol.h"
#include "foundation/clock.h"
#include "foundation/logging.h"
#include "foundation/textnumber.h"
#include "foundation/tools.h"
#include "hardware/audio/outputhandle_2d.h"
#include "hardware/constants.h"
#include "hardware/leds/currentled.h"
#include "hardware/powerhandle.h"

namespace {

constexpr int kSecondsPerMinute = 60;
constexpr int kPhantomInputs = 4;

// The amplifier modes by the code of the mode switches (the active switch reads 0).
struct AmpMode {
    int code;
    const char* text;
    const char* logName;
    // The amplifier outputs' limiter on a Z100 and on a Z200.
    float limiterZ100;
    float limiterZ200;
};
constexpr AmpMode kAmpModes[] = {
    {7, "100V", "100V", -5.15f, -5.15f},
    {11, "70V", "70V", -7.4f, -7.4f},
    {13, "8 Ohm", "8O", -11.3f, -8.3f},
    {14, "4 Ohm", "4O", -14.3f, -11.3f},
};

const AmpMode* ampModeOf(int code) {
    for (const AmpMode& mode : kAmpModes) {
        if (mode.code == code)
            return &mode;
    }
    return nullptr;
}

void postPowerRequest(int state) {
    PowerOnOffEventHandler::getInstance().sendEvent(state);
}

void setLed(int slot, int value) {
    CurrentLed::getInstance().SetLedState(slot, value);
}

bool noInputSignal() {
    return Tools::ReadInputDetectKeys() < 1;
}

// The board power script with one of its verbs; its exit status tells nothing.
void runBoardPowerScript(const char* verb) {
    (void)!std::system((std::string(kBoardPowerScript) + " " + verb).c_str());
}

// Present while the DSP's program and the codec are still set up from an earlier power-on.
bool audioChainLoaded() {
    return access(kPowerMethodLockFile, F_OK) == 0;
}

}  // namespace

HardwareControl2D& HardwareControl2D::getInstance() {
    // Never destroyed: its thread runs until the process ends.
    static HardwareControl2D* instance = new HardwareControl2D();
    return *instance;
}

void HardwareControl2D::illusoryRun() {
    SystemControl::getInstance().StartDuckingProcess();
    const int fd = open(kKeyInputDevice, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        LOG_ERROR("failed to open device: %s", kKeyInputDevice);
        return;
    }
    char event[16];
    for (;;) {
        // Waits in poll, never in read: a signal that lands on this thread (the kernel's first
        // choice) then reaches its handler at once under ThreadSanitizer too.
        pollfd key{fd, POLLIN, 0};
        if (poll(&key, 1, -1) <= 0)
            continue;
        if (read(fd, event, sizeof event) <= 0)
            Clock::sleepFor(std::chrono::seconds(1));
    }
}

int HardwareControl2D::device_poweron() {
    std::lock_guard<std::mutex> lock(mPowerMutex);
    if (mPowerOn) {
        LOG_INFO("device poweron already");
        return 0;
    }
    if (mSleepEntered) {
        LOG_INFO("device poweronenable true");
        return 0;
    }
    LOG_INFO("device poweron start...");
    StopAutoStandbyTimer();
    mPowerOnRunning = true;

    SystemControl& hub = SystemControl::getInstance();
    if (hub.withRecords([&hub] { return hub.system.autoonmethod == "0"; }))
        unlink(kPowerMethodLockFile);
    runBoardPowerScript("poweron");
    const bool loaded = audioChainLoaded();
    // A chain still loaded from an earlier power-on is not started again, but it takes the
    // stored settings re-applied below like a fresh one: the register transfers open either way.
    OutputHandle_2D::SetI2CEnable(true);
    // The hub's handle is the board's (BoardHubHardware makes it); a test's stand-in for the
    // signal processor has no chain to start.
    auto* output = dynamic_cast<OutputHandle_2D*>(hub.outputHandle.get());
    if (!loaded && output)
        output->Init(1);
    hub.dspReady = true;
    if (!loaded) {
        const int lock = open(kPowerMethodLockFile, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (lock >= 0)
            close(lock);
    }
    ConfigPageHandle::getInstance().initDevicePreset();
    hub.NotifyPowerStatus(1);
    mPowerOn = true;
    setLed(kPowerLedSlot, 1);

    hub.OutputAdjustmentsInit();
    std::string gainTexts[2];
    hub.withRecords([&] {
        gainTexts[0] = hub.otherOutputs[0].output_gain;
        gainTexts[1] = hub.otherOutputs[1].output_gain;
    });
    for (int output = 0; output < 2; ++output) {
        float gain = 0;
        if (parseDecimal(gainTexts[output], gain))
            hub.SetOutputVolume(output, gain);
    }
    // The level bar shows the gain whose text sorts last, output 0's on a tie.
    const std::string& shown = gainTexts[1] > gainTexts[0] ? gainTexts[1] : gainTexts[0];
    float shownGain = 0;
    if (parseDecimal(shown, shownGain))
        setLed(kLevelLedSlot, hub.FindVolumeStep(shownGain));

    hub.DuckingInit();
    AMPModeSelectionHandle();
    if (hub.TriggerMuteActive()) {
        LOG_INFO("the trigger function is triggered when poweron");
        configChanged(PolicyChange::kTrigger, "");
    }
    hub.SetDantePlugged(Tools::DanDetActive());

    const bool ampMuted = hub.withRecords([&hub] {
        return hub.outputs[0].atte_mute == "mute" && hub.outputs[1].atte_mute == "mute";
    });
    setLed(kMuteLedSlot, ampMuted ? 1 : 0);
    if (noInputSignal())
        StartAutoStandbyTimer();
    hub.notifyWebPageInfo(SystemControl::UpdateWebPageType, "system_settings");
    mPowerOnRunning = false;
    LOG_INFO("device poweron end...");
    return 0;
}

int HardwareControl2D::device_poweroff() {
    std::lock_guard<std::mutex> lock(mPowerMutex);
    if (!mPowerOn) {
        LOG_DEBUG("device poweroff already");
        return 0;
    }
    OutputHandle_2D::SetI2CEnable(false);
    LOG_INFO("********************** devie poweroff start...");
    SystemControl& hub = SystemControl::getInstance();
    if (hub.withRecords([&hub] { return hub.system.autoonmethod == "0"; }))
        unlink(kPowerMethodLockFile);
    hub.dspReady = false;
    const bool upgrading = hub.withRecords([&hub] { return hub.usbUpdate.upgrading != 0; });
    runBoardPowerScript(audioChainLoaded() ? "poweroffWithoutdsp"
                        : upgrading        ? "poweroffBeforeUpgrade"
                                           : "poweroff");
    hub.NotifyPowerStatus(0);
    setLed(kPowerLedSlot, 0);
    StopAutoStandbyTimer();
    mPowerOn = false;
    hub.notifyWebPageInfo(SystemControl::UpdateWebPageType, "system_settings");
    LOG_INFO("********************** devie poweroff end...");
    return 0;
}

void HardwareControl2D::StartAutoStandbyTimer() {
    SystemControl& hub = SystemControl::getInstance();
    std::string enabled, minutesText;
    hub.withRecords([&] {
        enabled = hub.system.autostandby;
        minutesText = hub.system.autostandby_time;
    });
    if (enabled == "disabled")
        return;
    // A time that is not a number never expires, as a time of 0 does.
    float minutes = 0;
    parseDecimal(minutesText, minutes);
    mStandbySeconds = static_cast<int>(minutes * kSecondsPerMinute);
    mStandbyArmed = true;
}

void HardwareControl2D::StopAutoStandbyTimer() {
    mStandbyArmed = false;
}

void HardwareControl2D::configChanged(int kind, const std::string& value) {
    LOG_INFO("config changed configs: %d, value: %s", kind, value.c_str());
    SystemControl& hub = SystemControl::getInstance();
    std::string trigger, operation, autostandby, autostandbyTime;
    hub.withRecords([&] {
        trigger = hub.system.trigger;
        operation = hub.system.trigger_operation;
        autostandby = hub.system.autostandby;
        autostandbyTime = hub.system.autostandby_time;
    });
    if (kind == PolicyChange::kAutoStandby) {
        StopAutoStandbyTimer();
        if (autostandby == "enabled" && autostandbyTime != "0" && noInputSignal())
            StartAutoStandbyTimer();
        return;
    }
    if (kind != PolicyChange::kTrigger)
        return;

    StopAutoStandbyTimer();
    const bool standbyOperation =
        operation == "network_standby" || operation == "low_power_standby";
    if (trigger == "off") {
        if (noInputSignal())
            StartAutoStandbyTimer();
        if (standbyOperation && !mPowerOn) {
            LOG_INFO(
                "trigger is set to disabled, and operation is network or lowpower standby, will "
                "poweron");
            postPowerRequest(PowerRequest::kPowerOn);
        } else if (operation == "mute") {
            for (int output = 0; output < OutputHandle_2D::kChannels; ++output)
                hub.SetOutputAttenuatorMute(output, 0);
            setAmpOutputMute(0);
            LOG_INFO("trigger is set to disabled, and operation is mute, will unmute");
            setLed(kMuteLedSlot, 0);
        }
        return;
    }
    const int active = hub.TriggerInputActive();
    if (standbyOperation) {
        if (!active && !mPowerOn) {
            LOG_INFO("trigger is set to enable and no triggered, will poweron");
            postPowerRequest(PowerRequest::kPowerOn);
        } else if (active && mPowerOn && operation == "network_standby") {
            LOG_INFO(
                "trigger is set to enable and triggered, and operation is network standby, will "
                "poweroff");
            postPowerRequest(PowerRequest::kNetworkStandby);
        } else if (active && mPowerOn) {
            LOG_INFO(
                "trigger is set to enable and triggered, and operation is lowpower standby, will "
                "powersleep");
            postPowerRequest(PowerRequest::kLowPowerStandby);
        }
    } else if (operation == "mute") {
        SetDeviceMuteStatus(active);
    }
}

void HardwareControl2D::TriggerOperationChanged(const std::string& oldOperation,
                                                const std::string& newOperation) {
    if (!SystemControl::getInstance().TriggerInputActive())
        return;
    if (oldOperation == "mute")
        SetDeviceMuteStatus(0);
    if (newOperation == "mute") {
        postPowerRequest(PowerRequest::kPowerOn);
        SetDeviceMuteStatus(1);
    } else if (newOperation == "network_standby") {
        postPowerRequest(PowerRequest::kNetworkStandby);
    } else if (newOperation == "low_power_standby") {
        postPowerRequest(PowerRequest::kLowPowerStandby);
    }
}

int HardwareControl2D::SetDeviceMuteStatus(int status) {
    LOG_INFO("set device mute status: %d", status);
    mDeviceMute = status;
    SystemControl& hub = SystemControl::getInstance();
    for (int output = 0; output < OutputHandle_2D::kChannels; ++output)
        hub.SetOutputAttenuatorMute(output, status);
    setAmpOutputMute(status);
    setLed(kMuteLedSlot, status);
    return 0;
}

void HardwareControl2D::setAmpMute(int mute) {
    setLed(kMuteLedSlot, mute);
}

void HardwareControl2D::setAmpOutputMute(int mute) {
    LOG_INFO("set amp mute:%d", mute);
    mAmpOutMuted = mute != 0;
    LOG_DEBUG("set mute: %d", mute);
}

void HardwareControl2D::muteoutput(int mute) {
    LOG_INFO("pre mute : %d", mute);
}

void HardwareControl2D::SetAmpPhantomPower(int input, int on) {
    if (input < 0 || input >= kPhantomInputs)
        return;
    if (on)
        mPhantomMask |= 1 << input;
    else
        mPhantomMask &= ~(1 << input);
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
    if (!mPowerOn) {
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
    if (mode) {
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
    hub.notifyWebPageInfo(SystemControl::UpdateWebPageType, "system_settings");
}
