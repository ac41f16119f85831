#pragma once

#include <cstdint>
#include <string>

#include "control/outputhandle.h"
#include "hardware/dsp/dspresetline.h"

// The signal processor's parameter interface (control/outputhandle.h), and the start of the
// audio chain at power-on.
//
// Placeholder until the parameter layer lands: Init loads the DSP's program, but a level reads
// as 0 (as a failed read does) and a parameter write goes nowhere, the trims and levels that
// later writes combine with included; the operations keep the log lines and results their
// callers rely on.
class OutputHandle_2D : public OutputHandle {
public:
    static constexpr int kChannels = 6;
    static constexpr int kEqBands = 5;

    // Prepares the DSP's reset line.
    OutputHandle_2D();
    OutputHandle_2D(const OutputHandle_2D&) = delete;
    OutputHandle_2D& operator=(const OutputHandle_2D&) = delete;

    // Opens (true) or shuts (false) every DSP, ADC and LED driver register transfer: the power
    // manager opens it before Init and shuts it when a power-off starts.
    static void SetI2CEnable(bool enable);
    // The power-on start of the audio chain: the DSP released from reset and its program
    // downloaded, then output group 0 at its lowest step. 0.
    int Init(int);

    int SetInputGain(int input, float dB) override;
    int SetInputTrim(int input, float dB) override;
    void SetInputMute(int input, int mute) override;
    void SetDuckingGain(int input, float dB) override;
    void SetStereoMode(int input, int stereo) override;
    void SetMatrixGain(int inputMask, int outputMask, float dB) override;
    void SetMatrixMute(int inputMask, int outputMask, int mute) override;
    void SetEQ(int output, int band, int freq, int q, int gain, int enable) override;
    int SetHighPassFilter(int output, int freq, int gain, int slope, int enable) override;
    int SetLowPassFilter(int output, int freq, int gain, int slope, int enable) override;
    void SetDelay(int output, float ms) override;
    void SetAttenuator(int output, float dB, int mute) override;
    void SetLimiter(int output, float dB) override;
    void SetOutputMute(int output, int mute) override;
    void SetChannelVolume(int output, float dB) override;
    int SetOutPutVolume(int group, const std::string& level, int flag) override;
    int SetBalance(int group, const std::string& value, int flag) override;
    int IsSignalAbove(int input, int threshold) override;
    int GetSignalLevel(int input, int threshold, int* level) override;

private:
    // The input's level register; the placeholder has no signal processor to read.
    int32_t readLevel(int input);

    DspResetLine dspReset;
};
