#pragma once

#include <cstdint>
#include <string>

#include "hardware/dsp/dspresetline.h"

// The signal processor's parameter interface; the hub reaches the DSP only through it. Inputs
// and outputs are 0..5, levels in dB, frequencies in Hz, times in ms.
//
// Placeholder until the parameter layer lands: Init loads the DSP's program, but a level reads
// as 0 (as a failed read does) and a parameter write goes nowhere, the trims and levels that
// later writes combine with included; the operations keep the log lines and results their
// callers rely on.
// DbToLinear is the real conversion. The operations are virtual so that a test can stand in for the
// signal processor.
class OutputHandle_2D {
public:
    static constexpr int kChannels = 6;
    static constexpr int kEqBands = 5;

    // Prepares the DSP's reset line.
    OutputHandle_2D();
    virtual ~OutputHandle_2D() = default;
    OutputHandle_2D(const OutputHandle_2D&) = delete;
    OutputHandle_2D& operator=(const OutputHandle_2D&) = delete;

    // 10^(dB/20) in 8.24 fixed point, truncated; above +24 dB counts as +24.
    static int32_t DbToLinear(float dB);

    // Opens (true) or shuts (false) every DSP, ADC and LED driver register transfer: the power
    // manager opens it before Init and shuts it when a power-off starts.
    static void SetI2CEnable(bool enable);
    // The power-on start of the audio chain: the DSP released from reset and its program
    // downloaded, then output group 0 at its lowest step. 0.
    int Init(int);

    // Input stage of the DSP. The gain is written with the input's trim added.
    virtual int SetInputGain(int input, float dB);
    // The trim every later SetInputGain of the input adds: 1, or 0 for an input above 5.
    virtual int SetInputTrim(int input, float dB);
    virtual void SetInputMute(int input, int mute);
    virtual void SetDuckingGain(int input, float dB);
    // 1 sums the input as stereo, 0 as mono (-6 dB).
    virtual void SetStereoMode(int input, int stereo);

    // Every crosspoint of the masks (bit i input i, bit j mixer output j; bits 0..5).
    virtual void SetMatrixGain(int inputMask, int outputMask, float dB);
    virtual void SetMatrixMute(int inputMask, int outputMask, int mute);

    // Output processing. Enable 0 writes the flat band or a bypassed filter.
    virtual void SetEQ(int output, int band, int freq, int q, int gain, int enable);
    // 0, or -1 (nothing written) for a slope above 30 dB per octave.
    virtual int SetHighPassFilter(int output, int freq, int gain, int slope, int enable);
    virtual int SetLowPassFilter(int output, int freq, int gain, int slope, int enable);
    virtual void SetDelay(int output, float ms);
    // The output's mute word, then its attenuator at dB plus the output's base level.
    virtual void SetAttenuator(int output, float dB, int mute);
    // Outputs 0 and 1 only.
    virtual void SetLimiter(int output, float dB);
    virtual void SetOutputMute(int output, int mute);
    virtual void SetChannelVolume(int output, float dB);
    // Output group 0 (the amplifier pair) takes a volume step 0..100 as text, groups 1 and 2 dB
    // as text: 0.
    virtual int SetOutPutVolume(int group, const std::string& level, int flag);
    // Group 0 only: left and right at its level minus and plus half the value (dB text): 0.
    virtual int SetBalance(int group, const std::string& value, int flag);

    // 1 when the input's level (8.24) is above the threshold, else 0; 0 for an input above 5.
    virtual int IsSignalAbove(int input, int threshold);
    // The same comparison; the level read is stored in *level (0 for an input above 5).
    virtual int GetSignalLevel(int input, int threshold, int* level);

protected:
    // The input's level register; the placeholder has no signal processor to read.
    virtual int32_t readLevel(int input);

private:
    DspResetLine dspReset;
};
