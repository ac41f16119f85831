#pragma once

#include <array>
#include <atomic>
#include <cstddef>

#include "control/adcreadings.h"
#include "hardware/adc/adcbase.h"

// The housekeeping ADC's channels by what they measure: the two amplifier temperature sensors
// (channels 1 and 3), the 75 V amplifier rail (channel 2, behind a divider of 11) and the VolC
// knob (channel 5).
//
// A sensor that reads 0 (shorted) or the ADC's top code (open, or not fitted) gives no reading:
// the temperature is the other sensor's, and -1 when neither reads. Each sensor's change between
// reading and not is logged once.
class ADCHandle2d : public AdcReadings, public ADCBase {
public:
    static constexpr int kChannelCount = 8;
    static constexpr int kRailChannel = 2;
    static constexpr int kKnobChannel = 5;
    // A temperature when a sensor reads nothing usable.
    static constexpr int kNoTemperature = -1;

    // Opens the ADC (ADCBase).
    ADCHandle2d();

    // Channels 0..7 in mV; then entry 1 is the first sensor's temperature through its NTC
    // table and entry 2 the rail in mV.
    void ReadAll(std::array<int, kChannelCount>& values);
    // The temperature in whole degrees from the board's ladder, of the larger reading of the
    // sensors that read.
    int GetTemperature() override;

    // The pure conversions, from millivolts.
    // Through the NTC's resistance table, in 5-degree steps (-5 .. 85).
    static int NtcTemperature(int mv);
    // Through the board's ladder of the warmer sensor's reading, 0 .. 90.
    static int LadderTemperature(int mv);
    // The rail: the divider's 11.
    static int RailMillivolts(int mv);
    // The VolC knob's volume step 0 .. 99, or 101 at the far end, which lets the monitoring
    // loop's halving average reach 100.
    static int KnobToVolume(int mv, int offset);

private:
    // Whether the sensor (0 or 1, on the channel) gives a reading, logging a change.
    bool followSensor(size_t sensor, int channel, int mv);

    // The sensors that gave no reading when last read.
    std::array<std::atomic<bool>, 2> mSensorSilent{};
};
