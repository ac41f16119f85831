#pragma once

#include "foundation/gpiooutputline.h"

// The SigmaDSP's reset line: a GPIO driven through its sysfs value file, kept open.
class DspResetLine {
public:
    // Exports the GPIO as an output and opens its value file in place of one kept from
    // before: 0, or the open's negative result.
    int set_dsp_reset_gpio(int gpio) { return line.open(gpio); }
    // Releases the DSP from reset ("1\n"), then gives it 500 ms; nothing when the line could
    // not be opened.
    void dsp_ReleaseReset();

private:
    GpioOutputLine line;
};
