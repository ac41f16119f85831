#include "hardware/hardwarecontrol2d.h"

#include <array>
#include <chrono>

#include "foundation/clock.h"
#include "foundation/logging.h"
#include "foundation/settingwords.h"
#include "hardware/audio/inputhandle_2d.h"
#include "hardware/audio/outputhandle_2d.h"
#include "hardware/boardaudiochain.h"
#include "hardware/boardpowerscript.h"
#include "hardware/powerhandle.h"

// The DSP alone and its watch of the inputs' levels.

namespace {

constexpr int kWatchedInputs = 4;
// The DSP's start-up, and the input stage's after it.
constexpr int kDspStartMs = 6000;
constexpr int kInputStartMs = 1000;
// Without signal for a whole window the watch ends; signal during one starts another.
constexpr auto kWatchWindow = std::chrono::seconds(900);
constexpr int kWatchPassMs = 5;
constexpr int kDetectedPauseMs = 1000;
// Passes in a row above the threshold before the unit powers on, by the input's type; a level
// above this one counts as signal seen in the window.
constexpr int kMicrophoneDetections = 2;
constexpr int kLineDetections = 10;
constexpr int kSignalSeenLevel = 2000;

}  // namespace

void HardwareControl2D::onlyPowerOnDSP(std::unique_lock<std::mutex>& requestLock) {
    {
        std::unique_lock<std::mutex> lock(mPowerMutex);
        const PowerState state = power.state();
        const char* refusal = nullptr;
        if (state == PowerState::On || state == PowerState::PoweringOff)
            refusal = "poweron already";
        else if (state == PowerState::LowPowerStandby || mPowerOnHeld)
            refusal = "device poweronenable true";
        if (refusal) {
            LOG_INFO("%s", refusal);
            requestLock.unlock();
            return;
        }
        if (state == PowerState::DspOnly) {
            // This post ended the watch (every post does): the DSP is up, the watch goes on.
            LOG_INFO("inPowerOnDsp already");
            requestLock.unlock();
            lock.unlock();
            watchSignal();
            return;
        }
        LOG_INFO("onlyPowerOnDSP start...");
        power.transition(PowerState::DspOnly);
        runBoardPowerScript("powerondsp");
        OutputHandle_2D::SetI2CEnable(true);
        if (OutputHandle_2D* dsp = BoardAudioChain::dsp())
            dsp->Init(1);
        // The download lost the output mode's settings: the next power-on applies it again,
        // even when the lock file has it skip its own download.
        mAmpMode = 0;
    }
    // The pauses go without the power lock: a power-on or standby asked for meanwhile takes
    // over at once, and the start-up gives way to it.
    Clock::sleepMs(kDspStartMs);
    {
        std::lock_guard<std::mutex> lock(mPowerMutex);
        const PowerState state = power.state();
        if (state != PowerState::DspOnly) {
            LOG_INFO("the DSP-only start-up gives way: the unit is %s", powerStateName(state));
            requestLock.unlock();
            return;
        }
        if (InputHandle_2D* stage = BoardAudioChain::inputStage())
            stage->init_only_dsp();
    }
    Clock::sleepMs(kInputStartMs);
    requestLock.unlock();
    // The watch's first pass finds a state taken over meanwhile.
    watchSignal();
}

void HardwareControl2D::watchSignal() {
    const BoardHub& hub = boardHub();
    std::array<int, kWatchedInputs> detections{};
    const std::vector<InputSetting> inputs = hub.faces.inputs.GetInputSettings();
    for (size_t input = 0; input < detections.size(); ++input)
        detections[input] = wordOf<AnalogType>(inputs[input].analog_type) == AnalogType::Microphone
                                ? kMicrophoneDetections
                                : kLineDetections;
    std::array<int, kWatchedInputs> runs{};
    // Each watch starts a window of its own: signal seen by an earlier one does not count.
    mSignalSeen = false;
    Clock::TimePoint windowStart = Clock::now();
    for (;;) {
        // A request asked for meanwhile (a person's power-on or standby) ends the watch at
        // once and is carried out next.
        if (PowerOnOffEventHandler::getInstance().HasPending()) {
            LOG_INFO("a power request ends the signal watch");
            return;
        }
        int detected = -1;
        {
            std::lock_guard<std::mutex> lock(mPowerMutex);
            // A power-on or power-off from another thread took over.
            if (power.state() != PowerState::DspOnly)
                return;
            if (Clock::now() - windowStart >= kWatchWindow) {
                LOG_DEBUG("===================== timeout");
                if (!mSignalSeen) {
                    LOG_DEBUG("===================== no signal on power dsp");
                    LOG_INFO("no signal on power dsp, will power off");
                    powerDownDspOnly(PowerState::Off);
                    return;
                }
                LOG_DEBUG("===================== have signal on power dsp");
                windowStart = Clock::now();
                mSignalSeen = false;
            }
            const int threshold = hub.policy.GetSignalDetectThreshold();
            for (int input = 0; input < kWatchedInputs && detected < 0; ++input) {
                int level = 0;
                OutputHandle_2D* const dsp = BoardAudioChain::dsp();
                const bool above = dsp && dsp->GetSignalLevel(input, threshold, &level);
                if (level > kSignalSeenLevel)
                    mSignalSeen = true;
                runs[input] = above ? runs[input] + 1 : 0;
                if (runs[input] > detections[input])
                    detected = input;
            }
        }
        if (detected >= 0) {
            LOG_INFO("signal %d is detected, will power on", detected);
            mInputDetectArmable = false;
            Clock::sleepMs(kDetectedPauseMs);
            std::lock_guard<std::mutex> lock(mPowerMutex);
            // Unless a person's request or another thread got there first.
            if (power.state() == PowerState::DspOnly &&
                !PowerOnOffEventHandler::getInstance().HasPending())
                powerOnLocked();
            return;
        }
        Clock::sleepMs(kWatchPassMs);
    }
}
