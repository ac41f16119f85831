#pragma once

#include <cstdint>

// What the ducking thread reads and drives outside the hub: the power manager's flags, calls and
// state changes and the input LEDs. The board's is BoardDuckingEnvironment (src/hardware); a
// test gives the thread one it controls.
class DuckingEnvironment {
public:
    virtual ~DuckingEnvironment() = default;

    // The power manager's powered-on flag.
    virtual bool IsPowerOn() = 0;
    // The power manager's state changes so far.
    virtual uint64_t PowerChanges() = 0;
    // Returns once the power manager's state has changed after PowerChanges() gave `seen`: at
    // once when it has.
    virtual void WaitForPowerChange(uint64_t seen) = 0;
    // One bit per input 0..5 while its LED shows clipping.
    virtual int ClipBits() = 0;
    // Polls the VolC accessory's detect line.
    virtual void CheckVolcStatus() = 0;
    // Whether any input carries signal (the auto-standby countdown).
    virtual void UpdateInputStat(int present) = 0;
    virtual void SetLedState(int slot, int value) = 0;
};
