#pragma once

#include <array>
#include <atomic>

#include "control/outputhandle.h"
#include "hardware/dsp/dspbase2d.h"

// The one way the rest of the program changes the sound: the hub's audio settings (the
// interface control/outputhandle.h), the power manager's start and end of the audio chain and
// its amplifier modes, the factory test's tones. It checks channel ranges, adds the input trims
// and output base levels it keeps, turns volume steps into dB, brings attenuator and limiter
// levels to the six decimals their stored texts hold, and hands the result to the DSP
// parameter layer it embeds.
//
// No lock of its own: the hub serialises its setters and the power manager holds its power
// lock around Init. The trims and base levels survive power cycles; the DSP forgets everything
// at power-on, and the power manager has the hub re-apply the stored settings after Init.
class OutputHandle_2D : public OutputHandle {
public:
    static constexpr int kChannels = 6;
    static constexpr int kEqBands = 5;

    // Prepares the DSP's reset line (GPIO 140); trims and base levels 0.
    OutputHandle_2D();
    OutputHandle_2D(const OutputHandle_2D&) = delete;
    OutputHandle_2D& operator=(const OutputHandle_2D&) = delete;

    // Opens (true) or shuts (false) every DSP, ADC and LED driver register transfer: the power
    // manager opens it before Init and shuts it when a power-off starts.
    static void SetI2CEnable(bool enable);
    // The power-on start of the audio chain: the DSP out of reset and its program downloaded,
    // output group 0 at step 0 (nearly silent until the power-on sets the stored volume), then
    // the codec started. 0.
    int Init(int);
    // Holds the codec in reset (the power-off): 0.
    int CodecShutdown();

    // The hub's operations (control/outputhandle.h).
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
    int SetOutPutVolume(int group, float level, int flag) override;
    int SetBalance(int group, float value, int flag) override;
    void GetSignalLevels(SignalLevels& levels) override;

    // The amplifier-mode logic's. The base level is added to every later attenuator value of
    // the output: 1, or 0 for an output outside 0..5. Dynamics: outputs 0 and 1 only.
    int SetBaseLevel(int output, float dB);
    int SetOutputDynamics(int output, int step, int value);
    // 1 in the 100 V and 70 V modes, 0 in the 8 and 4 ohm modes.
    int SetVoltageLineMode(int flag);
    int SetAmpModeSwitch(int flag);
    // The 80 Hz high-pass, on in the 100 V and 70 V modes: 0.
    int SetHighPass80(int on);
    // The factory test's tone (0 or 1) on tone channel 0 or 1.
    int SineWaveSwitch(int channel, int on, int tone);
    // One input's signal level (8.24), for the factory test and the DSP-only watch: 1 when it
    // is above the threshold, else 0 (also for an input outside 0..5, whose level is not
    // stored).
    int IsSignalAbove(int input, int threshold);
    int GetSignalLevel(int input, int threshold, int* level);

private:
    // Per output, in dB, added to every attenuator value; set by the amplifier-mode logic.
    std::array<std::atomic<float>, kChannels> baseLevel{};
    // Per input, in dB, added to every input gain; set with the input's analogue type.
    std::array<std::atomic<float>, kChannels> inputTrim{};
    DSPBase2D dsp;
};
