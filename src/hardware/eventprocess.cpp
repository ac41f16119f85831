#include "hardware/eventprocess.h"

#include "control/systemcontrol.h"
#include "foundation/clock.h"
#include "foundation/logging.h"
#include "hardware/hardwarecontrol2d.h"

namespace {

constexpr int kPassMs = 100;
// The protection and temperature work runs on every 11th pass.
constexpr int kPassesPerCheck = 10;
// A new temperature is reported after this many checks in a row that differ from the last.
constexpr int kChangesToReport = 4;
// The amplifier's 75 V rail counts as up above this (mV).
constexpr int kRailUpMv = 25000;
constexpr int kKnobOffsetMv = 20;
constexpr int kKnobTop = 100;

}  // namespace

EventProcess::EventProcess(HardwareControl2D& control) : mControl(control) {}

void EventProcess::SetAdcOn(bool on) {
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mAdcOn = on;
    }
    mWake.notify_all();
}

void EventProcess::run() {
    LOG_INFO("EventProcess::run start loop...");
    Clock::sleepMs(kPassMs);
    TemperatureReport report;
    Knob knob;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mMutex);
            mWake.wait(lock, [this] { return mAdcOn.load(); });
        }
        adcPass(report, knob);
        Clock::sleepMs(kPassMs);
    }
}

void EventProcess::adcPass(TemperatureReport& report, Knob& knob) {
    ++report.passes;
    ReadAll(mValues);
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
    if (++report.changes < kChangesToReport)
        return;
    SystemControl& hub = SystemControl::getInstance();
    hub.temperature = t;
    hub.NotifyTemperature();
    report.changes = 0;
    report.last = t;
}

void EventProcess::followKnob(Knob& knob) {
    if (mValues[kRailChannel] <= kRailUpMv)
        return;
    SystemControl& hub = SystemControl::getInstance();
    if (mControl.GetVolcConnected()) {
        if (!mControl.IsPowerOn()) {
            knob.applied = 0;
            return;
        }
        const int step = KnobToVolume(mValues[kKnobChannel], kKnobOffsetMv);
        knob.average = (knob.average + step) / 2;
        if (knob.average > kKnobTop - 1)
            knob.average = kKnobTop;
        if (knob.average != knob.applied) {
            hub.SetSystemVolumeByVolc(knob.average);
            knob.applied = knob.average;
        }
    } else if (mControl.mVolcJustRemoved) {
        LOG_DEBUG("Volc Just Disconnected");
        mControl.mVolcJustRemoved = false;
        if (mControl.IsPowerOn() && mControl.mProtectLatch == 0)
            hub.RestoreSystemVolumeAfterVolcRemoval();
        knob.applied = 0;
    }
}
