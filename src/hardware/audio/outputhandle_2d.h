#pragma once

#include <cstdint>

// The signal processor's parameter interface; the hub reaches the DSP only through it.
//
// Placeholder until the signal processor lands: no program is loaded, so a level reads as 0 (as
// a failed read does) and a write goes nowhere. DbToLinear is the real conversion. The
// operations are virtual so that a test can stand in for the signal processor.
class OutputHandle_2D {
public:
    static constexpr int kChannels = 6;

    OutputHandle_2D() = default;
    virtual ~OutputHandle_2D() = default;
    OutputHandle_2D(const OutputHandle_2D&) = delete;
    OutputHandle_2D& operator=(const OutputHandle_2D&) = delete;

    // 10^(dB/20) in 8.24 fixed point, truncated; above +24 dB counts as +24.
    static int32_t DbToLinear(float dB);

    // 1 when the input's level (8.24) is above the threshold, else 0; 0 for an input above 5.
    virtual int IsSignalAbove(int input, int threshold);
    // The same comparison; the level read is stored in *level (0 for an input above 5).
    virtual int GetSignalLevel(int input, int threshold, int* level);
    // The input's ducking gain stage as the linear value of dB; an input above 5 writes nothing.
    virtual void SetDuckingGain(int input, float dB);

protected:
    // The input's level register; the placeholder has no signal processor to read.
    virtual int32_t readLevel(int input);
};
