#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "hardware/dsp/dspparametermap.h"
#include "hardware/dsp/dspresetline.h"

// The SigmaDSP's audio parameters: settings in dB, Hz, ms, Q and dB per octave turned into the
// signal-flow design's 8.24 words (dspcoefficients.h) and written at the design's addresses
// (dspparametermap.h): single words with ADSP_WriteReg32, groups of words as one safeload.
// Inputs and outputs are 0..5, EQ bands 0..4; OutputHandle_2D, which embeds it, checks the
// ranges and adds its trims and levels first.
//
// A group volume, balance, limiter or attenuator level that is no number (NaN, an infinity) is
// logged and nothing is written (-1), whichever thread called; so is a value that no word can
// stand for (a coefficient that is not finite).
//
// Results are those of the last write, 0 on success, unless a line says otherwise. No lock of
// its own: each write is one DSP sequence (adsp.h).
class DSPBase2D {
public:
    // The DSP's reset line (GPIO 140), prepared by the output handle.
    DspResetLine resetLine;

    // 10^(dB/20) in 8.24, single precision, truncated; above +24 dB as +24 dB.
    static int32_t DbToFixed(float dB);

    // Output volumes. A group (0..2: outputs 0 and 1, the design's own pair, outputs 2 and 3)
    // keeps its level for the balance; other groups: nothing, -1. The balance writes the
    // group's first word at the kept level minus half the balance, the second plus half.
    int SetChannelVolume(int output, float dB);
    int SetGroupVolume(int group, float dB);
    int SetBalance(int group, float balanceDb);

    // Output processing. An EQ band with enable 0 or a gain of exactly 0 passes the signal;
    // a band or output outside: nothing, 0. The filters are five first-order stages, slope / 6
    // of them active: above 35 dB per octave nothing is written (-1). The filter's gain is not
    // used.
    int SetEqBand(int output, int band, int freq, int q, int gainDb, int enable);
    int SetLowPass(int output, int freq, int gain, int slope);
    int BypassLowPass(int output);
    int SetHighPass(int output, int freq, int gain, int slope);
    int BypassHighPass(int output);
    int SetDelay(int output, float ms);
    // Outputs 0 and 1 only; others: nothing, 0.
    int SetDynamics(int output, int step, int value);
    int SetLimiter(int output, float dB);
    // The output's mute word (nonzero mutes), then its attenuator gain.
    int SetAttenuator(int output, float dB, int mute);
    int SetOutputMute(int output, int mute);

    // Inputs. Stereo passes the input at 0 dB; mono at -6 dB into the mono sum.
    int SetStereoMode(int input, int stereo);
    int dsp_AudioInputMuteSet(int input, int mute);
    int SetInputGain(int input, float dB);
    int SetDuckingGain(int input, float dB);

    // Mixer crosspoints of the masks (bit i: input i; bit j: output j; bits 0..5), row by row.
    int SetMatrixMute(int inputMask, int outputMask, int mute);
    int SetMatrixGain(int inputMask, int outputMask, float dB);

    // Device-wide switches: the 80 Hz high-pass (1 on), the voltage-line path (1 for the 100 V
    // and 70 V modes), the mode switch.
    int SetHighPass80(int on);
    int SetVoltageLineSwitch(int flag);
    int SetModeSwitch(int flag);
    // Test tone 0 or 1 on tone channel 0 or 1; -1, nothing written, for another tone or channel.
    int ADSP_sine_wave_switch(int channel, int on, int tone);

    // 1 when the input's signal level (signed 8.24) is above the threshold, else 0 (an input
    // outside 0..5 too). A read that fails reads as level 0.
    int IsSignalAbove(int input, int threshold);
    // The same, and the level into *level (nothing stored for an input outside 0..5).
    int GetSignalLevel(int input, int threshold, int* level);
    // The six inputs' levels in one bus transfer (their words lie side by side); every level
    // reads as 0 when the transfer fails (logged).
    void ReadSignalLevels(std::array<int32_t, dspmap::kChannels>& levels);

private:
    // False, logged with what it was for, for a level that is no number.
    static bool isLevel(const char* what, float dB);
    int32_t readLevel(int input);
    int writeFilter(int output, bool lowPass, int freq, int slope);
    int bypassFilter(int output, bool lowPass);

    // The level each output group was last given, in dB; written and read by the threads that
    // set volumes and the balance.
    std::array<std::atomic<float>, 3> groupVolume{};
};
