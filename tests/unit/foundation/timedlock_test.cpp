/*
 * Checks that a timed wait on a TimedLock fails while another thread holds it, succeeds once it is
 * freed, and leaves the lock free after the waiter unlocks.
 */
#include "foundation/timedlock.h"

#include <chrono>
#include <future>
#include <mutex>

#include <gtest/gtest.h>

TEST(TimedLock, AWaiterGivesUpOnAHeldLockAndGetsItOnceFreed) {
    TimedLock lock;
    std::unique_lock<TimedLock> holder(lock);
    EXPECT_FALSE(std::async(std::launch::async, [&lock] {
                     return lock.try_lock_for(std::chrono::milliseconds(20));
                 }).get());

    // The one minute limit is only an upper bound; the waiter returns as soon as it gets the lock,
    // whether it asks before or after the unlock below.
    auto waiter = std::async(std::launch::async, [&lock] {
        const bool got = lock.try_lock_for(std::chrono::minutes(1));
        if (got)
            lock.unlock();
        return got;
    });
    holder.unlock();
    EXPECT_TRUE(waiter.get());
    // Freed again by the waiter: free to take at once.
    EXPECT_TRUE(lock.try_lock_for(std::chrono::steady_clock::duration::zero()));
    lock.unlock();
}
