#pragma once

#include <memory>
#include <vector>

#include "control/hardware_input_opt.h"
#include "hardware/audio/nju72343.h"
#include "hardware/buses/pcm186x.h"

// The analogue input stage: the NJU72343 volume chip (input a on its registers 2a and 2a + 1)
// and the two PCM186x ADCs (inputs 0 and 1 on registers 1 and 2 of the first, inputs 2 and 3 on
// those of the second). The ADCs' accesses are gated as every transfer on "/dev/i2c-0" is; the
// volume chip is reached whenever asked.
class InputHandle_2D : public HARDWARE_INPUT_OPT {
public:
    // Makes the chip objects and prepares the mute line; touches no chip.
    InputHandle_2D();

    int init() override;
    int init_only_dsp() override;
    int SetInputVolume(int input, float dB) override;
    int MuteInputStage() override;
    int UnmuteInputStage() override;
    int RestartClipDetect() override;
    int ResumeClipDetect() override;
    int GetClipFlags() override;
    int AnalogInputModeSet(int input, int mode) override;

    // The level (dB) of input 0..4's register pair on the volume chip: the write's result, -1
    // for a level that is no finite number (logged); 0 for other inputs.
    int SetNjuGain(int input, float dB);
    // The ADC gain (whole dB, -64 to 63, sent in half-dB steps) of input 0..3: 0; -1 for a gain
    // outside that range (logged). Other inputs: nothing, 0.
    int SetPcmGain(int input, int dB);

private:
    // The common start of init and init_only_dsp: unmute, volume chip cleared, clip detection
    // restarted, both ADCs' start table.
    void startChips();
    void writeBothAdcs(int reg, int value);

    std::unique_ptr<NJU72343> volume;
    std::vector<std::unique_ptr<PCM186x>> adcs;
};
