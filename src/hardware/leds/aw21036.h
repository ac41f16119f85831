#pragma once

#include <cstdint>
#include <mutex>

#include "foundation/gpiooutputline.h"

// The AW21036 LED driver of the front panel (36 channels on "/dev/i2c-1"), its enable line and
// the two lines of the bicolour power LED. Every register access is one gated write or read
// (Aw21036I2cBase: inside i2c_mutex, refused while the audio chain is unpowered); refusals and
// bus failures are not reported. A channel lights at a level when its brightness and scaling
// registers both hold it; what was written shows after the next Update.
class Aw21036 {
public:
    static Aw21036& getInstance();

    // Starts the chip: enable line low then high (500 ms each), the power LED in the standby
    // colour, then the chip's registers (aw210xx_init). One start at a time.
    void Init();
    // Unexports and exports the enable GPIO as an output and opens its value file.
    void SetEnableGpio(int gpio);
    // The enable line low ("0\n") or high ("1\n"), then 500 ms.
    void EnableLow();
    void EnableHigh();
    // Reset, chip enabled, identity checked (logged when it is not the AW21036's), full global
    // current.
    void aw210xx_init();

    // The power LED: first line high (standby colour), second line high (power-on colour), or
    // both low (off).
    void PowerLedFirst();
    void PowerLedSecond();
    void PowerLedOff();

    // Channel 0..35 at the level (0 off, 0xFF full): its brightness and scaling registers.
    void SetChannel(int channel, uint8_t level);
    // What was written shows now.
    void Update();

private:
    Aw21036() = default;

    void writeRegister(int reg, uint8_t value);

    // Keeps two starts (the LED thread's first, a power-on's) from interleaving.
    std::mutex initMutex;
    GpioOutputLine enableLine;
};
