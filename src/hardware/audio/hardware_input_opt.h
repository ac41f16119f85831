#pragma once

#include <string>

// The operations of the analogue input stage that the hub uses.
class HARDWARE_INPUT_OPT {
public:
    virtual ~HARDWARE_INPUT_OPT() = default;

    // The level (decimal dB text) of input 0..3's pair on the input volume chip: 0, or -1 for
    // any other input.
    virtual int SetInputVolume(int input, const std::string& level) = 0;
    // Mode 0 balanced, 1 unbalanced, 2 microphone for input 0..3's pair; always 0.
    virtual int AnalogInputModeSet(int input, int mode) = 0;
};
