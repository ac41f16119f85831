#pragma once

// The analog input stage's switches that the power manager keeps: phantom power and clip
// detection. Any thread may call it.
class InputStageSwitches {
public:
    virtual ~InputStageSwitches() = default;

    // Input 0..3's phantom power (1 on).
    virtual void SetAmpPhantomPower(int input, int on) = 0;
    // Bit n set while input n's phantom power is on (inputs 0..3).
    virtual int GetAmpPhantomPower() = 0;
    // The monitoring loop's input clip detection on or off.
    virtual void SetClipDetectEnable(bool on) = 0;
    // Input 0..3 is no longer held down for clipping; its pair's clip LEDs are released.
    virtual void clearClipChannel(unsigned input) = 0;
};
