#pragma once

#include <string>

#include "control/hardware_input_opt.h"

// The analogue input stage: the input volume chip and the two ADCs.
//
// Placeholder until the input stage lands: the operations log and give their documented
// results without reaching a chip.
class InputHandle_2D : public HARDWARE_INPUT_OPT {
public:
    InputHandle_2D() = default;

    int SetInputVolume(int input, const std::string& level) override;
    int AnalogInputModeSet(int input, int mode) override;
};
