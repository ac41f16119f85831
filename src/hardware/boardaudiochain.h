#pragma once

#include <memory>

#include "control/audiochainmaker.h"

class InputHandle_2D;
class OutputHandle_2D;

// The board's audio chain as the hub has it made: the DSP's output handle, the input stage, the
// housekeeping ADC and the ducking thread's view of the board.
//
// The hub owns the handles made here (its start-up has them made once for the process; a test
// may replace or drop them). The power manager, the monitoring loop and the factory tests reach
// the board's own handles, typed, through dsp() and inputStage(): the one made last while it
// lives, else null.
class BoardAudioChain : public AudioChainMaker {
public:
    std::unique_ptr<OutputHandle> CreateOutputHandle() override;
    std::unique_ptr<HARDWARE_INPUT_OPT> CreateInputHandle() override;
    std::unique_ptr<AdcReadings> CreateAdcReadings() override;
    std::unique_ptr<DuckingEnvironment> CreateDuckingEnvironment() override;

    static OutputHandle_2D* dsp();
    static InputHandle_2D* inputStage();
};
