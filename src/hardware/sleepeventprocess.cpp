#include "hardware/sleepeventprocess.h"

#include <chrono>

#include "foundation/clock.h"
#include "foundation/logging.h"
#include "hardware/hardwarecontrol2d.h"

namespace {

constexpr auto kTick = std::chrono::seconds(1);

}  // namespace

void SleepEventProcess::Set(bool enabled, int seconds) {
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (!enabled)
            mCount = 0;
        // The ducking process arms it again on every pass: the thread wakes only for a change.
        if (enabled == mEnabled && seconds == mSeconds)
            return;
        mEnabled = enabled;
        mSeconds = seconds;
    }
    mWake.notify_all();
}

void SleepEventProcess::run() {
    std::unique_lock<std::mutex> lock(mMutex);
    const auto armed = [this] { return mEnabled && mSeconds > 0; };
    for (;;) {
        if (!armed()) {
            mCount = 0;
            mWake.wait(lock, armed);
        }
        // A disarming during the second ends it early: the count starts again from 0.
        if (Clock::waitFor(mWake, lock, kTick, [&armed] { return !armed(); }))
            continue;
        if (++mCount < mSeconds)
            continue;
        LOG_INFO("sleepcout[%d] > sleepseconds[%d], sleep", mCount, mSeconds);
        mControl.sleeptimeup();
        mCount = 0;
        mSeconds = 0;
        mEnabled = false;
    }
}
