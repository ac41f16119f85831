#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <limits>
#include <mutex>

#include "foundation/tinythread.h"
#include "hardware/adc/adchandle2d.h"

class HardwareControl2D;

// The monitoring loop: while ADC polling is on (the power-on's input stage up until the
// power-off), about every 100 ms it reads the housekeeping ADC's eight channels; every 11th
// pass it runs the amplifier protection check (while the 75 V rail is up) and reads the
// temperature, which reaches the hub and the web page once four checks in a row differ from
// the last one reported; on every pass it follows the VolC knob. With polling off it sleeps
// until polling is switched on.
class EventProcess : public TinyThread, public ADCHandle2d {
public:
    explicit EventProcess(HardwareControl2D& control);

    // ADC polling on (true) or off; the power transitions switch it.
    void SetAdcOn(bool on);
    bool AdcOn() const { return mAdcOn; }
    // The protection checks of this loop and of the protect key event (power-on end to
    // power-off start).
    std::atomic<bool> mProtectCheckOn{false};

protected:
    void run() override;

private:
    // The temperature reporting across passes.
    struct TemperatureReport {
        int passes = 0;
        int changes = 0;
        // Nothing reported yet: even a sensor that reads nothing usable (-1) from the start
        // gets reported, and so reaches the protection.
        int last = std::numeric_limits<int>::min();
    };
    // The VolC knob: the running average of its steps and the volume last applied.
    struct Knob {
        int average = 0;
        int applied = 0;
    };

    void adcPass(TemperatureReport& report, Knob& knob);
    void followTemperature(TemperatureReport& report);
    void followKnob(Knob& knob);

    HardwareControl2D& mControl;
    std::array<int, kChannelCount> mValues{};
    std::atomic<bool> mAdcOn{false};
    // Wakes the loop when polling is switched on.
    std::mutex mMutex;
    std::condition_variable mWake;
};
