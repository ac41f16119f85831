#pragma once

#include <array>
#include <cstdint>

// The signal processor's parameters as the hub and the ducking thread write and read them. The
// board's is OutputHandle_2D; SystemControl::init has one made
// (AudioChainMaker::CreateOutputHandle) and keeps it, and every DSP write of the hub goes through
// it, only while the DSP is ready (the microphone set-up's group volume aside). A write to a
// powered-off unit touches no bus.
//
// Inputs and outputs are 0..5 (an index outside writes nothing), EQ bands 0..4, levels in dB,
// frequencies in Hz, times in ms. Levels compared with signal readings are linear 8.24 fixed
// point, as DbToLinear gives them.
class OutputHandle {
public:
    static constexpr int kSignalInputs = 6;
    using SignalLevels = std::array<int32_t, kSignalInputs>;

    virtual ~OutputHandle() = default;

    // 10^(dB/20) in 8.24 fixed point, in single precision and truncated, as the signal
    // processor's gain words are made; above +24 dB counts as +24, NaN as 0.
    static int32_t DbToLinear(float dB);

    // Input stage of the DSP. The gain is written with the input's trim added.
    virtual int SetInputGain(int input, float dB) = 0;
    // The trim every later SetInputGain of the input adds; writes nothing: 1, or 0 for an
    // input above 5.
    virtual int SetInputTrim(int input, float dB) = 0;
    // Nonzero mutes.
    virtual void SetInputMute(int input, int mute) = 0;
    // The ducking stage: the hub passes minus the attenuation, so 0 dB leaves the input alone.
    virtual void SetDuckingGain(int input, float dB) = 0;
    // 1 sums the input as stereo, 0 as mono (-6 dB).
    virtual void SetStereoMode(int input, int stereo) = 0;

    // Every crosspoint of the masks (bit i input i, bit j mixer output j; bits 0..5).
    virtual void SetMatrixGain(int inputMask, int outputMask, float dB) = 0;
    virtual void SetMatrixMute(int inputMask, int outputMask, int mute) = 0;

    // Output processing. Enable 0 writes the flat band or a bypassed filter; Q is 1 or more.
    virtual void SetEQ(int output, int band, int freq, int q, int gain, int enable) = 0;
    // Slope in dB per octave, a multiple of 6: 0, or -1 (nothing written) above 30.
    virtual int SetHighPassFilter(int output, int freq, int gain, int slope, int enable) = 0;
    virtual int SetLowPassFilter(int output, int freq, int gain, int slope, int enable) = 0;
    virtual void SetDelay(int output, float ms) = 0;
    // The output's mute word (nonzero mutes), then its attenuator at dB plus its base level.
    virtual void SetAttenuator(int output, float dB, int mute) = 0;
    // Outputs 0 and 1 only.
    virtual void SetLimiter(int output, float dB) = 0;
    // The same mute word as SetAttenuator's.
    virtual void SetOutputMute(int output, int mute) = 0;
    virtual void SetChannelVolume(int output, float dB) = 0;
    // Output group 0 (the amplifier pair) takes a volume step 0..100 (a fraction dropped; one
    // outside writes nothing), groups 1 and 2 dB; the flag is not used: 0.
    virtual int SetOutPutVolume(int group, float level, int flag) = 0;
    // Group 0 only: left and right at its level minus and plus half the value (dB): 0.
    virtual int SetBalance(int group, float value, int flag) = 0;

    // The signal levels of the six inputs (8.24), read together: every one reads as 0 when they
    // cannot be read.
    virtual void GetSignalLevels(SignalLevels& levels) = 0;
};
