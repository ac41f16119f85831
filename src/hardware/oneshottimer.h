#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

#include "foundation/clock.h"
#include "foundation/tinythread.h"

// A one-shot timer of the program's time: once armed, its thread runs the work after the delay,
// on that thread (the work may read files, sleep, log and lock). Arming again before it fires
// starts the delay anew. The thread waits on a condition while nothing is armed.
class OneShotTimer : public TinyThread {
public:
    explicit OneShotTimer(std::function<void()> work) : mWork(std::move(work)) {}

    void arm(Clock::Duration delay);

protected:
    void run() override;

private:
    const std::function<void()> mWork;
    std::mutex mMutex;
    std::condition_variable mWake;
    bool mArmed = false;
    Clock::TimePoint mDeadline;
    // Counts the armings, so that a wait sees a new one.
    uint64_t mArmings = 0;
};
