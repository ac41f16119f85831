#pragma once

#include <memory>

#include "control/adcreadings.h"
#include "control/duckingenvironment.h"
#include "control/hardware_input_opt.h"
#include "control/outputhandle.h"

// Makes the objects of the audio chain that SystemControl::init builds once and keeps for the
// life of the process.
class AudioChainMaker {
public:
    virtual ~AudioChainMaker() = default;

    virtual std::unique_ptr<OutputHandle> CreateOutputHandle() = 0;
    virtual std::unique_ptr<HARDWARE_INPUT_OPT> CreateInputHandle() = 0;
    virtual std::unique_ptr<AdcReadings> CreateAdcReadings() = 0;
    virtual std::unique_ptr<DuckingEnvironment> CreateDuckingEnvironment() = 0;
};
