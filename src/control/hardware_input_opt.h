#pragma once

#include <string>

// The analogue input stage (the input volume chip and the two ADCs) as the hub drives it. The
// board's is InputHandle_2D; SystemControl::init has one made (HubHardware::CreateInputHandle)
// and calls it only while the DSP is ready. Inputs 0..3 have a stage; 4 and 5 come from the
// network.
class HARDWARE_INPUT_OPT {
public:
    virtual ~HARDWARE_INPUT_OPT() = default;

    // The level (decimal dB text) of input 0..3's pair on the input volume chip: 0, or -1 for
    // any other input.
    virtual int SetInputVolume(int input, const std::string& level) = 0;
    // Mode 0 balanced, 1 unbalanced, 2 microphone for input 0..3's pair; always 0.
    virtual int AnalogInputModeSet(int input, int mode) = 0;
};
