#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <limits>
#include <memory>
#include <mutex>

#include "foundation/clock.h"
#include "foundation/tinythread.h"
#include "hardware/adc/adchandle2d.h"
#include "hardware/sleepeventprocess.h"

class HardwareControl2D;

// The monitoring loop: while ADC polling is on (the power-on's input stage up until the
// power-off), about every 100 ms it reads the housekeeping ADC's eight channels; every 11th
// pass it runs the amplifier protection check (while the 75 V rail is up) and reads the
// temperature, which reaches the hub and the web page once four checks in a row differ from
// the last one reported; on every pass it follows the VolC knob; every 9th pass, while the unit
// is on and its clip checks run, it checks the audio ADCs for input clipping. With polling off
// it sleeps until polling is switched on.
//
// Clipping inputs are pulled down to -18 dB on the input volume chip and the text connections
// told "InputClip true"; after the clip hold time without clipping they are ramped back in 1 dB
// steps (line inputs to -6 dB, microphones to 0 dB), and "InputClip false" follows. Inputs that
// did not clip keep their gain throughout.
//
// It also owns the auto-standby countdown's thread and keeps what was last armed.
class EventProcess : public TinyThread, public ADCHandle2d {
public:
    // Starts the auto-standby countdown's thread.
    explicit EventProcess(HardwareControl2D& control);

    // ADC polling on (true) or off; the power transitions switch it.
    void SetAdcOn(bool on);
    bool AdcOn() const { return mAdcOn; }
    // The protection checks of this loop and of the protect key event (power-on end to
    // power-off start).
    std::atomic<bool> mProtectCheckOn{false};

    // The event kind of the auto-standby countdown.
    static constexpr int kAutoStandbyEvent = 2;
    // Kind 2 arms (value nonzero) or disarms the auto-standby countdown with the seconds set
    // last; the other kinds are not used.
    void SetEvent(int kind, int value);
    // The countdown's length; it takes effect with the armed state set last.
    void SetAutoStandbySeconds(int seconds);

    // One clip check: the clip flags it acted on, else 0.
    int CheckInputClip();
    // Clears all clip state (power-off): the input stage is set up anew at the next power-on.
    void clearClipFlag();
    // Input 0..3 no longer pulled down for clipping, its pair's LEDs released (the input became
    // a line input, whose stage is set anew); the ramp back ends when no input is left pulled
    // down. Other inputs: nothing.
    void clearClipChannel(unsigned input);

protected:
    void run() override;

private:
    // The temperature reporting across passes.
    struct TemperatureReport {
        int passes = 0;
        int changes = 0;
        // Nothing reported yet: even sensors that give no reading (-1) from the start get
        // reported, and so reach the web page.
        int last = std::numeric_limits<int>::min();
    };
    // The VolC knob: the running average of its steps and the volume last applied.
    struct Knob {
        int average = 0;
        int applied = 0;
    };

    static constexpr int kClipInputs = 4;

    void adcPass(TemperatureReport& report, Knob& knob);
    // With mClipMutex held. The clipping pairs of the flags (0x10 inputs 0 and 1, 0x01 inputs
    // 2 and 3) pulled down.
    void handleClippingDetected(int flags);
    // Input 0..3 to -18 dB, marked as pulled down for clipping.
    void attenuateLocked(int input);
    // The ramp back once the hold time has passed: 0 when it has finished, 1 while the
    // attenuation holds.
    int attemptVolumeRestore();
    // No input marked, their LEDs released.
    void clearRecordsLocked();
    void followTemperature(TemperatureReport& report);
    void followKnob(Knob& knob);

    HardwareControl2D& mControl;
    std::array<int, kChannelCount> mValues{};
    std::atomic<bool> mAdcOn{false};
    // Wakes the loop when polling is switched on.
    std::mutex mMutex;
    std::condition_variable mWake;

    std::shared_ptr<SleepEventProcess> mSleep;
    std::atomic<bool> mStandbyEnabled{false};

    // The clip state: written by the loop, cleared by the power-off.
    std::mutex mClipMutex;
    int mClipActive = 0;
    Clock::TimePoint mClipTime = Clock::TimePoint::min();
    int mClipLevel = -18;
    std::array<bool, kClipInputs> mClipRecords{};
};
