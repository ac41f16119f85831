#pragma once

#include <mutex>

// The transitions a power request asks for (control/powerrequest.h), as the power request
// queue calls them: HardwareControl2D carries them out; a test gives the queue a fake.
class PowerTransitions {
public:
    // Network standby and power-on: 0.
    virtual int device_poweroff() = 0;
    virtual int device_poweron() = 0;
    // Low-power standby: the power-off, suspends to RAM until the unit is to wake, then the
    // power-on.
    virtual void device_powersleep() = 0;
    // The DSP alone, then the signal watch; the request lock is released once the DSP is up,
    // or on the way out of an early return, so the queue's lock is never held while it watches.
    virtual void onlyPowerOnDSP(std::unique_lock<std::mutex>& requestLock) = 0;

protected:
    ~PowerTransitions() = default;
};
