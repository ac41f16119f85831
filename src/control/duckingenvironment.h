#pragma once

#include <cstdint>

// What the ducking thread reads and drives outside the hub: the power manager's flags and
// calls, the input LEDs and the millisecond clock. The board's own is BoardDuckingEnvironment;
// a test gives the thread one it controls.
class DuckingEnvironment {
public:
    virtual ~DuckingEnvironment() = default;

    // The power manager's powered-on flag.
    virtual bool IsPowerOn() = 0;
    // One bit per input 0..5 while its LED shows clipping.
    virtual int ClipBits() = 0;
    virtual void CheckVolcStatus() = 0;
    // Whether any input carries signal (the auto-standby countdown).
    virtual void UpdateInputStat(int present) = 0;
    virtual void SetLedState(int slot, int value) = 0;
    // The hub's millisecond clock (SystemControl::NowMs).
    virtual uint32_t NowMs() = 0;
};

class BoardDuckingEnvironment : public DuckingEnvironment {
public:
    bool IsPowerOn() override;
    int ClipBits() override;
    void CheckVolcStatus() override;
    void UpdateInputStat(int present) override;
    void SetLedState(int slot, int value) override;
    uint32_t NowMs() override;
};
