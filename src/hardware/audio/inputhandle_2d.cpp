#include "hardware/audio/inputhandle_2d.h"

#include "foundation/logging.h"

namespace {

// Inputs 0..3 have an analogue stage; 4 and 5 come from the network.
constexpr int kAnalogInputs = 4;

}  // namespace

int InputHandle_2D::SetInputVolume(int input, const std::string& level) {
    LOG_DEBUG("set input[%d] gain to %s", input, level.c_str());
    return input >= 0 && input < kAnalogInputs ? 0 : -1;
}

int InputHandle_2D::AnalogInputModeSet(int input, int mode) {
    if (input < 0 || input >= kAnalogInputs)
        return 0;
    LOG_INFO("Set AIN%d Mode:%d", input, mode);
    return 0;
}
