/*
 * Turns detector key events into a request to wake the DSP. The first accepted event arms a
 * one-shot timer, and its handler samples both detector lines, weighs the result against
 * thresholds that depend on the input type, and posts the request. Events and handler run on
 * different threads and share only atomics. The debounce bits are the handshake: set when arming,
 * cleared once sampling is over.
 */
#include "hardware/hardwarecontrol2d.h"

#include <chrono>

#include "control/powerrequest.h"
#include "foundation/clock.h"
#include "foundation/logging.h"
#include "foundation/settingwords.h"
#include "foundation/tools.h"
#include "hardware/powerhandle.h"

// The input detectors while the unit is off: a second after their first event, a short sampling
// of their levels decides whether the DSP wakes to watch the inputs (power request 3).

namespace {

// A power-off's detector levels settle this long (ms) before events count.
constexpr int64_t kSettleAfterPowerOffMs = 3000;
constexpr auto kDebounceDelay = std::chrono::seconds(1);
constexpr int kSamples = 20;
constexpr int kSamplePauseMs = 5;
// A microphone's detector needs fewer samples: more than this.
constexpr int kMicrophoneSamples = 2;
constexpr unsigned kInputDetectReason = 1;

bool microphone(const InputSetting& input) {
    return wordOf<AnalogType>(input.analog_type) == AnalogType::Microphone;
}

int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch())
        .count();
}

}  // namespace

void HardwareControl2D::inputDetect(unsigned code, int value) {
    if (IsPowerOn())
        return;
    if (nowMs() - mPowerOffTime <= kSettleAfterPowerOffMs) {
        LOG_DEBUG("Just shut down. Wait for the level to stabilize");
        return;
    }
    if (value > 0) {
        if (mFtmMode == 1 && !mFtmPowerFlag) {
            LOG_INFO("Device is in FTM mode, detected input event, power on");
            PowerOnOffEventHandler::getInstance().sendEvent(PowerRequest::kPowerOn);
            return;
        }
        // Counted ahead of the checks below, because events that arrive while a debounce is
        // pending arm nothing but still have to reach the handler's tally.
        ++mInputDetectEvents;
    }
    // A DSP-only watch that runs goes on for another window.
    mSignalSeen = true;
    const bool signalSense = boardHub().policy.WakeSourcesWanted().audio;
    if (mPowerOnRunning || !mInputDetectArmable || GetPowerState() != PowerState::Off ||
        !signalSense)
        return;
    LOG_INFO("input detect key: %d, value: %d", code, value);
    // The bit stays set through the delay and the sampling, so a burst of events leads to one run
    // of the handler.
    if (mDebounceBits == 0) {
        mInputDetectEvents = 0;
        ArmInputDetect(kInputDetectReason);
    }
}

void HardwareControl2D::SetupInputDetectTimer() {
    mDebounceBits = 0;
    mInputDetectTimer.start();
}

void HardwareControl2D::ArmInputDetect(unsigned bits) {
    // The bit goes in before the timer is armed: a handler that finds it clear posts nothing.
    mDebounceBits |= bits;
    mInputDetectTimer.arm(kDebounceDelay);
}

void HardwareControl2D::timer_cnt_handler1() {
    // Drops what was counted during the delay, so the tally covers just the sampling, at least 20
    // x 5 = 100 ms.
    mInputDetectEvents = 0;
    int count4 = 0;
    int count3 = 0;
    for (int sample = 0; sample < kSamples; ++sample) {
        int detect4 = 0, detect3 = 0, trigIn = 0, trigDet = 0;
        Tools::ReadTriggerAndInputKeys(detect4, detect3, trigIn, trigDet);
        count4 += detect4 > 0 ? 1 : 0;
        count3 += detect3 > 0 ? 1 : 0;
        Clock::sleepMs(kSamplePauseMs);
    }
    const int events = mInputDetectEvents;
    LOG_DEBUG("input_detect_keyevent_count: %d, inputCount[0]: %d, inputCount[1]: %d", events,
              count4, count3);
    const std::vector<InputSetting> inputs = boardHub().faces.inputs.GetInputSettings();
    const bool firstPairMicrophone = microphone(inputs[0]) || microphone(inputs[1]);
    const bool secondPairMicrophone = microphone(inputs[2]) || microphone(inputs[3]);
    // With the default thresholds of 10, a line input needs 10 high samples of 20, while a
    // microphone on input 0 or 1 passes with 3.
    const bool signal = events >= mDetectCountThreshold || count4 >= mDetectSampleThreshold ||
                        count3 >= mDetectSampleThreshold ||
                        (firstPairMicrophone && count4 > kMicrophoneSamples);
    // Clears the bit and reads its old value in one atomic step, signal or not, so that the next
    // event can arm again.
    const bool armed = (mDebounceBits.fetch_and(~kInputDetectReason) & kInputDetectReason) != 0;
    if (!armed)
        return;
    if (signal || (secondPairMicrophone && count3 > kMicrophoneSamples))
        PowerOnOffEventHandler::getInstance().sendEvent(PowerRequest::kDspOnly);
}
