#include "hardware/hardwarecontrol2d.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <utility>

#include "control/configpagehandle.h"
#include "control/powerrequest.h"
#include "foundation/clock.h"
#include "foundation/gpio.h"
#include "foundation/logging.h"
#include "foundation/settingwords.h"
#include "foundation/tools.h"
#include "hardware/constants.h"
#include "hardware/eventprocess.h"
#include "hardware/keyevent.h"
#include "hardware/powerhandle.h"

// The main loop on the key input device and the keys it serves.

namespace {

// Key codes of the key input device.
constexpr unsigned kResetKey = 100;
constexpr unsigned kIpResetKey = 101;
constexpr unsigned kDanteDetectKey = 102;
constexpr unsigned kProtectKey = 104;
constexpr unsigned kModeSwitchKeys[] = {105, 106, 107, 108};
constexpr unsigned kTriggerKey = 109;
constexpr unsigned kInputDetectKeys[] = {110, 111};
constexpr unsigned kAcDetectKey = 113;

// Hold times in whole seconds: a release after more than kLongHold resets; the IP-reset key
// asks for power-on when held kShortHold to kLongHold.
constexpr int64_t kShortHold = 3;
constexpr int64_t kLongHold = 9;
constexpr int kResetBlinks = 3;
constexpr int kStaticBlinks = 2;
constexpr int kDhcpBlinks = 4;
constexpr int kBlinkHalfMs = 500;
// Mains back: the outputs play again after this, if it is still there.
constexpr int kAcRestoreMs = 3000;
// The unit's only pool worker runs the mains task.
constexpr int kPoolWorkers = 1;

// A key indicator off, then lit and off again the count of times.
void blinkKeyLed(int gpio, int count) {
    SetGpioValue(gpio, 0);
    for (int blink = 0; blink < count; ++blink) {
        Clock::sleepMs(kBlinkHalfMs);
        SetGpioValue(gpio, 1);
        Clock::sleepMs(kBlinkHalfMs);
        SetGpioValue(gpio, 0);
    }
}

// The seconds a key was held: -1 without a press of this run waiting for the release (which
// the release consumes), or when the clock went back.
int64_t heldSeconds(int64_t& pressedAt) {
    const int64_t pressed = std::exchange(pressedAt, 0);
    if (pressed == 0)
        return -1;
    const int64_t held = Clock::wallSeconds() - pressed;
    return held < 0 ? -1 : held;
}

}  // namespace

void HardwareControl2D::illusoryRun() {
    mEventProcess->start();
    boardHub().powerOn.StartDuckingProcess();
    startupPowerDecision();
    SetupInputDetectTimer();
    for (const int gpio : {kResetKeyLedGpio, kIpKeyLedGpio}) {
        ExportGpio(gpio);
        SetDirectionOut(gpio);
    }
    mThreadPool.start(kPoolWorkers);

    const int fd = open(kKeyInputDevice, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        LOG_ERROR("failed to open device: %s", kKeyInputDevice);
        return;
    }
    LOG_INFO("waiting for key events on %s", kKeyInputDevice);
    uint8_t record[KeyEvent::kSize];
    for (;;) {
        // Waits in poll, never in read: a signal that lands on this thread (the kernel's first
        // choice) then reaches its handler at once under ThreadSanitizer too.
        pollfd key{fd, POLLIN, 0};
        if (poll(&key, 1, -1) <= 0)
            continue;
        const ssize_t got = read(fd, record, sizeof record);
        if (got <= 0) {
            Clock::sleepFor(std::chrono::seconds(1));
            continue;
        }
        if (got != static_cast<ssize_t>(sizeof record))
            continue;
        const KeyEvent event = KeyEvent::parse(record);
        if (event.code != 0)
            handlekeyevent(event.code, event.value);
    }
}

void HardwareControl2D::startupPowerDecision() {
    boardHub().policy.Startup();
}

void HardwareControl2D::handlekeyevent(unsigned code, int value) {
    switch (code) {
        case kResetKey:
            resetKey(value);
            return;
        case kIpResetKey:
            ipResetKey(value);
            return;
        case kDanteDetectKey:
            LOG_INFO("velmor_Dandet keycode: %d, value: %d", code, value);
            // The detect line is pulled low by an inserted card.
            boardHub().powerOn.SetDantePlugged(value == 0 ? 1 : 0);
            return;
        case kProtectKey:
            protectInput(value);
            return;
        case kModeSwitchKeys[0]:
        case kModeSwitchKeys[1]:
        case kModeSwitchKeys[2]:
        case kModeSwitchKeys[3]:
            LOG_INFO("select mode key event value: %d", value);
            AMPModeSelectionHandle();
            return;
        case kTriggerKey:
            LOG_INFO("trigger key event value: %d", value);
            triggerInput();
            return;
        case kInputDetectKeys[0]:
        case kInputDetectKeys[1]:
            inputDetect(code, value);
            return;
        case kAcDetectKey:
            acDetect(value);
            return;
        default:
            return;
    }
}

void HardwareControl2D::resetKey(int value) {
    if (value == 0) {
        SetGpioValue(kResetKeyLedGpio, 1);
        mResetKeyTime = Clock::wallSeconds();
        return;
    }
    SetGpioValue(kResetKeyLedGpio, 0);
    if (heldSeconds(mResetKeyTime) <= kLongHold)
        return;
    LOG_INFO("reset key event occured, will reset device");
    blinkKeyLed(kResetKeyLedGpio, kResetBlinks);
    boardHub().faces.standby.resetDevice();
}

void HardwareControl2D::ipResetKey(int value) {
    if (mSleepEntered)
        return;
    if (value == 0) {
        SetGpioValue(kIpKeyLedGpio, 1);
        mIpKeyTime = Clock::wallSeconds();
        return;
    }
    SetGpioValue(kIpKeyLedGpio, 0);
    const int64_t held = heldSeconds(mIpKeyTime);
    if (held < kShortHold)
        return;
    if (held <= kLongHold) {
        LOG_INFO("reset ip event occured!!");
        postPowerRequest(PowerRequest::kPowerOn);
        return;
    }
    NetworkControl& network = boardHub().faces.network;
    if (wordOf<OnOff>(network.GetNetworkInfo().dhcp) != OnOff::Off) {
        LOG_INFO("reset ip event occured!! will change ip mode to static");
        BlinkIpKeyLed(kStaticBlinks);
        network.SetDhcpEnabled(textOf(OnOff::Off));
    } else {
        LOG_INFO("reset ip event occured!! will change ip mode to dhcp");
        BlinkIpKeyLed(kDhcpBlinks);
        network.SetDhcpEnabled(textOf(OnOff::On));
    }
    // Static addressing takes the stored static values, the built-in ones for those missing.
    ConfigPageHandle::getInstance().UpdateNetStatus();
}

void HardwareControl2D::BlinkIpKeyLed(int count) {
    blinkKeyLed(kIpKeyLedGpio, count);
}

void HardwareControl2D::protectInput(int value) {
    LOG_INFO("protect key event value: %d", value);
    if (value == 1)
        return;
    if (mProtectLatch) {
        LOG_INFO("amp_protect value is 1");
        return;
    }
    LOG_INFO("amp_protect value is 0");
    if (!mEventProcess->mProtectCheckOn) {
        LOG_INFO("getamp_sig_check value is false");
        return;
    }
    LOG_INFO("getamp_sig_check value is true");
    LOG_INFO("Critical: velmor_Protected detected");
    tripProtectInput();
}

void HardwareControl2D::acDetect(int value) {
    LOG_DEBUG("acdet value: %d", value);
    if (value == 0) {
        LOG_INFO("receive acdet event, mute output");
        setAmpOutputMute(1);
        muteoutput(1);
        return;
    }
    if (mAcTaskPending.exchange(true))
        return;
    mThreadPool.addTask([this] {
        Clock::sleepMs(kAcRestoreMs);
        LOG_INFO("receive acdet event, unmute output");
        if (Tools::ReadAcDetect() == 1) {
            setAmpOutputMute(0);
            muteoutput(0);
        }
        mAcTaskPending = false;
    });
}
