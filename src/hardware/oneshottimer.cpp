/*
 * Arming sets a deadline under the lock, and the thread waits it out before running the work.
 */
#include "hardware/oneshottimer.h"

void OneShotTimer::arm(Clock::Duration delay) {
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mArmed = true;
        mDeadline = Clock::now() + delay;
        ++mArmings;
    }
    mWake.notify_all();
}

void OneShotTimer::run() {
    std::unique_lock<std::mutex> lock(mMutex);
    for (;;) {
        mWake.wait(lock, [this] { return mArmed; });
        for (Clock::TimePoint now = Clock::now(); now < mDeadline; now = Clock::now()) {
            const uint64_t armings = mArmings;
            Clock::waitFor(mWake, lock, mDeadline - now,
                           [this, armings] { return mArmings != armings; });
        }
        mArmed = false;
        // Unlocked so that arm can be called while the work runs; mArmed is already false, so such
        // an arming stands for the next round.
        lock.unlock();
        mWork();
        lock.lock();
    }
}
