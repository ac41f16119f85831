#pragma once

#include "control/adcreadings.h"

// The housekeeping ADC: amplifier temperature, 75 V rail and the VolC knob.
//
// Placeholder until the ADC readings land: no sensor is read, so the temperature query gives
// -1, as it does for a sensor that reads 0.
class ADCHandle2d : public AdcReadings {
public:
    ADCHandle2d() = default;

    int GetTemperature() override;
};
