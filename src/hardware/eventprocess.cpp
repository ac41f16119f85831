/*
 * Runs the board's monitoring loop and the input clipping state machine. Each pass of run() reads
 * the ADC into mValues, and adcPass then drives the protection check, the temperature report and
 * the volume knob; the clip check follows on its own count. A clipping pair is attenuated and
 * marked in mClipRecords, and later checks bring the marked inputs back through
 * attemptVolumeRestore. The clip state is shared between threads under mClipMutex, which
 * handleClippingDetected, attemptVolumeRestore and the methods ending in Locked expect to be held
 * already.
 */
#include "hardware/eventprocess.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>

#include "control/ledslots.h"
#include "foundation/clock.h"
#include "foundation/logging.h"
#include "foundation/settingwords.h"
#include "hardware/audio/inputhandle_2d.h"
#include "hardware/boardaudiochain.h"
#include "hardware/hardwarecontrol2d.h"
#include "hardware/leds/currentled.h"

namespace {

constexpr int kMonitorPassMs = 100;
// The protection and temperature work runs on every 11th pass.
constexpr int kPassesPerCheck = 10;
// A new temperature is reported after this many checks in a row that differ from the last.
constexpr int kChangesToReport = 4;
// The amplifier's 75 V rail counts as up above this (mV).
constexpr int kRailUpMv = 25000;
constexpr int kKnobOffsetMv = 20;
constexpr int kKnobTop = 100;
// The clip check runs on every 9th pass.
constexpr int kPassesPerClipCheck = 9;
// Clip flags: inputs 0 and 1 (the first ADC), inputs 2 and 3 (the second).
constexpr int kFirstPairClips = 0x10;
constexpr int kSecondPairClips = 0x01;
// The attenuation of a clipping input, and the ramp back: 1 dB a step, each step checked for
// clipping after this pause. Line inputs rise only while below kLineTopDb (they end at -6 dB).
constexpr int kClipDb = -18;
constexpr int kRampStepMs = 100;
constexpr int kLineTopDb = -5;
constexpr int kClipLedColour = 2;

void announce(const char* line) {
    HardwareControl2D::boardHub().reports.Announce(line);
}

void tellWeb(const char* message) {
    HardwareControl2D::boardHub().reports.notifyWebMessage(message);
}

}  // namespace

EventProcess::EventProcess(HardwareControl2D& control)
    : mControl(control), mSleep(std::make_shared<SleepEventProcess>(control)) {
    mSleep->start();
}

void EventProcess::SetEvent(int kind, int value) {
    if (kind == kAutoStandbyEvent)
        mStandbyEnabled = value != 0;
}

void EventProcess::SetAutoStandbySeconds(int seconds) {
    mSleep->Set(mStandbyEnabled, seconds);
}

void EventProcess::SetAdcOn(bool on) {
    {
        // mAdcOn is atomic, yet it changes under the mutex: otherwise the loop could test it, miss
        // this notification and then sleep with polling on.
        std::lock_guard<std::mutex> lock(mMutex);
        mAdcOn = on;
    }
    mWake.notify_all();
}

void EventProcess::run() {
    LOG_INFO("EventProcess::run start loop...");
    Clock::sleepMs(kMonitorPassMs);
    TemperatureReport report;
    Knob knob;
    // Starting at 1 puts the first clip check on the 8th pass; the later ones, counted from 0, are
    // nine passes apart.
    int clipPasses = 1;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mMutex);
            mWake.wait(lock, [this] { return mAdcOn.load(); });
        }
        adcPass(report, knob);
        Clock::sleepMs(kMonitorPassMs);
        if (++clipPasses < kPassesPerClipCheck)
            continue;
        clipPasses = 0;
        InputHandle_2D* stage = BoardAudioChain::inputStage();
        if (stage && mControl.IsPowerOn() && mControl.mClipCheckOn) {
            stage->RestartClipDetect();
            CheckInputClip();
        }
    }
}

int EventProcess::CheckInputClip() {
    InputHandle_2D* stage = BoardAudioChain::inputStage();
    if (!stage)
        return 0;
    const int flags = stage->GetClipFlags();
    if (!mControl.mClipDetectEnable) {
        if (flags)
            stage->ResumeClipDetect();
        return 0;
    }
    // Held through the whole ramp back as well, which sleeps 100 ms a step. A caller of
    // clearClipFlag or clearClipChannel waits meanwhile, and the monitoring loop, which makes this
    // call itself, does no other work.
    std::lock_guard<std::mutex> lock(mClipMutex);
    if (flags) {
        handleClippingDetected(flags);
        announce("InputClip true\r\n");
        return flags;
    }
    if (mClipActive)
        mClipActive = attemptVolumeRestore();
    return 0;
}

void EventProcess::handleClippingDetected(int flags) {
    LOG_DEBUG("===== Cliping: Input clipping detected clip: %02x=====", flags);
    mClipTime = Clock::now();
    mClipLevel = kClipDb;
    mClipActive = 1;
    tellWeb("Channel entering clipping mode!");
    // The flags name pairs, not single inputs: 0x10 pulls down inputs 0 and 1 together, 0x11 all
    // four.
    if (flags & kFirstPairClips) {
        LOG_WARN("Channel 1 and 2 clipping detected");
        attenuateLocked(0);
        attenuateLocked(1);
    }
    if (flags & kSecondPairClips) {
        LOG_WARN("Channel 3 and 4 clipping detected");
        attenuateLocked(2);
        attenuateLocked(3);
    }
    BoardAudioChain::inputStage()->ResumeClipDetect();
}

void EventProcess::attenuateLocked(int input) {
    mClipRecords[static_cast<size_t>(input)] = true;
    mControl.mClipBits |= 1 << input;
    CurrentLed::getInstance().SetLedStateLocked(kFirstInputLedSlot + input, kClipLedColour);
    BoardAudioChain::inputStage()->SetInputVolume(input, kClipDb);
}

int EventProcess::attemptVolumeRestore() {
    const HubFaces& hub = HardwareControl2D::boardHub().faces;
    InputHandle_2D& stage = *BoardAudioChain::inputStage();
    const int hold = hub.network.GetConfigSetting().clip_hold_time;
    const auto held = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - mClipTime);
    if (held.count() < hold)
        return 1;
    std::array<bool, kClipInputs> line{};
    const std::vector<InputSetting> inputs = hub.inputs.GetInputSettings();
    for (size_t input = 0; input < line.size(); ++input) {
        const std::optional<AnalogType> type = wordOf<AnalogType>(inputs[input].analog_type);
        line[input] = type == AnalogType::Balance || type == AnalogType::Unbalance;
    }
    int flags = 0;
    while (mClipLevel < 0) {
        // A power-off has begun: it clears the clip state, the next power-on sets the stage up.
        if (!mControl.mClipCheckOn)
            return 1;
        // Raised before use: from -18 the first step sets -17. Line inputs get their last step at
        // -6, since -5 is no longer below kLineTopDb, while the others go on to 0, 18 steps or
        // about 1.8 s in all.
        ++mClipLevel;
        // Only the inputs pulled down for clipping rise: the others keep their own gain.
        for (int input = 0; input < kClipInputs; ++input) {
            const auto i = static_cast<size_t>(input);
            if (mClipRecords[i] && (!line[i] || mClipLevel < kLineTopDb))
                stage.SetInputVolume(input, mClipLevel);
        }
        // Detection resumes at the new level and gets the pause to see a clip before the flags are
        // read; reading at once could miss clipping caused by this step.
        stage.ResumeClipDetect();
        Clock::sleepMs(kRampStepMs);
        flags = stage.GetClipFlags();
        if (flags)
            break;
    }
    if (flags) {
        // Clipping came back: down again, the pairs that clip now with them.
        mClipLevel = kClipDb;
        // An input marked earlier is pulled down again even if its pair is quiet now, because the
        // ramp had raised it too.
        for (int input = 0; input < kClipInputs; ++input) {
            const bool now = (input < 2 ? flags & kFirstPairClips : flags & kSecondPairClips) != 0;
            if (mClipRecords[static_cast<size_t>(input)] || now)
                attenuateLocked(input);
        }
        return 1;
    }
    mControl.mClipBits &= ~((1 << kClipInputs) - 1);
    LOG_INFO("Channel out of clipping mode");
    tellWeb("Channel out of clipping mode!");
    clearRecordsLocked();
    announce("InputClip false\r\n");
    return 0;
}

void EventProcess::clearClipFlag() {
    LOG_INFO("Clearing clipping flag");
    std::lock_guard<std::mutex> lock(mClipMutex);
    mClipActive = 0;
    mControl.mClipBits &= ~((1 << kClipInputs) - 1);
    clearRecordsLocked();
}

void EventProcess::clearClipChannel(unsigned input) {
    if (input >= kClipInputs)
        return;
    std::lock_guard<std::mutex> lock(mClipMutex);
    mClipRecords[input] = false;
    CurrentLed& leds = CurrentLed::getInstance();
    // Rounds down to the even input of the pair: 3 gives 2, so the bits and LEDs of 2 and 3 are
    // cleared. The partner keeps its own mark in mClipRecords and still takes part in the ramp
    // back.
    const int first = static_cast<int>(input) & ~1;
    for (int member = first; member <= first + 1; ++member) {
        mControl.mClipBits &= ~(1 << member);
        leds.UnlockLedSlot(kFirstInputLedSlot + member);
        leds.SetLedState(kFirstInputLedSlot + member, 0);
    }
    // Without this, CheckInputClip would go on to a ramp with no input to raise and then announce
    // its end.
    if (std::none_of(mClipRecords.begin(), mClipRecords.end(), [](bool held) { return held; }))
        mClipActive = 0;
}

void EventProcess::clearRecordsLocked() {
    CurrentLed& leds = CurrentLed::getInstance();
    for (int input = 0; input < kClipInputs; ++input) {
        mClipRecords[static_cast<size_t>(input)] = false;
        leds.UnlockLedSlot(kFirstInputLedSlot + input);
        leds.SetLedState(kFirstInputLedSlot + input, 0);
    }
}

void EventProcess::adcPass(TemperatureReport& report, Knob& knob) {
    ++report.passes;
    ReadAll(mValues);
    // True on the 11th pass; followTemperature sets the count back to 0, whether or not the rail
    // was up for the protection check.
    if (report.passes > kPassesPerCheck) {
        if (mValues[kRailChannel] > kRailUpMv)
            mControl.AmpProtectHandler();
        followTemperature(report);
    }
    followKnob(knob);
}

void EventProcess::followTemperature(TemperatureReport& report) {
    const int t = GetTemperature();
    report.passes = 0;
    if (t == report.last) {
        report.changes = 0;
        return;
    }
    // With 40 reported last, readings of 41, 42, 41, 43 report 43 on the fourth; a 40 in between
    // starts the count anew. The differing readings need not agree with each other.
    if (++report.changes < kChangesToReport)
        return;
    BoardReports& reports = HardwareControl2D::boardHub().reports;
    reports.SetReportedTemperature(t);
    reports.NotifyTemperature();
    report.changes = 0;
    report.last = t;
}

void EventProcess::followKnob(Knob& knob) {
    // While the rail is down the knob's state stays as it is, and a pending mVolcJustRemoved waits
    // for a later pass.
    if (mValues[kRailChannel] <= kRailUpMv)
        return;
    BoardReports& reports = HardwareControl2D::boardHub().reports;
    if (mControl.GetVolcConnected()) {
        if (!mControl.IsPowerOn()) {
            // Forgetting the applied volume makes the knob's position go out again after the next
            // power-on even if nobody turned it, unless its average is 0.
            knob.applied = 0;
            return;
        }
        const int step = KnobToVolume(mValues[kKnobChannel], kKnobOffsetMv);
        // Halves the distance each pass in integer division, which smooths jitter: from 0 toward a
        // steady 40 it goes 20, 30, 35, 37, 38 and settles at 39.
        knob.average = (knob.average + step) / 2;
        if (knob.average > kKnobTop - 1)
            knob.average = kKnobTop;
        if (knob.average != knob.applied) {
            reports.SetSystemVolumeByVolc(knob.average);
            knob.applied = knob.average;
        }
    } else if (mControl.mVolcJustRemoved) {
        LOG_DEBUG("Volc Just Disconnected");
        mControl.mVolcJustRemoved = false;
        if (mControl.IsPowerOn() && mControl.mProtectLatch == 0)
            reports.RestoreSystemVolumeAfterVolcRemoval();
        knob.applied = 0;
    }
}
