#pragma once

#include <atomic>

#include "foundation/tinythread.h"

// The power manager.
//
// Placeholder until the power manager lands: the main loop starts the ducking thread, then only
// waits on the key input device and drops its events; nothing powers the unit on (the
// powered-on flag stays clear and no input shows clipping), and the ducking thread's calls
// have nothing to act on.
class HardwareControl2D : public TinyThread {
public:
    static HardwareControl2D& getInstance();

    // Returns only when the key input device cannot be opened.
    void illusoryRun();

    bool IsPowerOn() const { return mPowerOn; }
    // Polls the VolC accessory's detect line.
    void CheckVolcStatus() {}
    // Whether any input carries signal, which holds the auto-standby countdown.
    void UpdateInputStat(int) {}

    // Set while the unit is powered on.
    std::atomic<bool> mPowerOn{false};
    // One bit per input 0..5 while its LED shows clipping.
    std::atomic<int> mClipBits{0};

protected:
    void run() override {}

private:
    HardwareControl2D() = default;
};
