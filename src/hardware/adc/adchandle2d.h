#pragma once

// The housekeeping ADC: amplifier temperature, 75 V rail and the VolC knob.
//
// Placeholder until the ADC readings land: no sensor is read, so the temperature query gives
// -1, as it does for a sensor that reads 0.
class ADCHandle2d {
public:
    ADCHandle2d() = default;

    // Whole degrees Celsius, or -1 without a sensor reading.
    int GetTemperature();
};
