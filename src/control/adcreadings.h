#pragma once

// The housekeeping ADC as the hub reads it. The board's is ADCHandle2d; SystemControl::init has
// one made (AudioChainMaker::CreateAdcReadings).
class AdcReadings {
public:
    virtual ~AdcReadings() = default;

    // The amplifier temperature in whole degrees Celsius, or -1 without a sensor reading.
    virtual int GetTemperature() = 0;
};
