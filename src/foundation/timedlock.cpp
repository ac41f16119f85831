/*
 * Keeps the lock's state in a flag; the mutex guards just that flag and is not kept while the lock
 * is held.
 */
#include "foundation/timedlock.h"

void TimedLock::lock() {
    std::unique_lock<std::mutex> guard(mutex);
    freed.wait(guard, [this] { return !held; });
    held = true;
}

void TimedLock::unlock() {
    {
        std::lock_guard<std::mutex> guard(mutex);
        held = false;
    }
    freed.notify_one();
}

bool TimedLock::try_lock_for(std::chrono::steady_clock::duration wait) {
    std::unique_lock<std::mutex> guard(mutex);
    // The flag is tested once more at the timeout, so a lock freed at the last moment is still
    // taken.
    if (!freed.wait_for(guard, wait, [this] { return !held; }))
        return false;
    held = true;
    return true;
}
