#pragma once

#include <condition_variable>
#include <mutex>

#include "foundation/tinythread.h"

class HardwareControl2D;

// The auto-standby countdown: while armed with a length above 0 it counts the seconds of the
// program's time and at the length hands the expiry to the power manager (sleeptimeup), then
// stays disarmed until it is armed again. Disarmed, its thread waits on a condition.
class SleepEventProcess final : public TinyThread {
public:
    explicit SleepEventProcess(HardwareControl2D& control) : mControl(control) {}

    // Disarming clears the count; arming again changes the length but keeps the count, so a
    // shorter new length can expire at the next second.
    void Set(bool enabled, int seconds);

protected:
    void run() override;

private:
    HardwareControl2D& mControl;
    // Guards the countdown and is held while the expiry is handled.
    std::mutex mMutex;
    std::condition_variable mWake;
    bool mEnabled = false;
    int mSeconds = 0;
    int mCount = 0;
};
