#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

// A lock whose waiter may give up after a while, as std::timed_mutex offers. Its timed wait is
// a condition wait: libstdc++'s timed_mutex waits in pthread_mutex_clocklock, which the thread
// sanitizer does not follow, so every lock it took would look like none.
class TimedLock {
public:
    void lock();
    void unlock();
    // Waits at most `wait` of real time: true when it holds the lock.
    bool try_lock_for(std::chrono::steady_clock::duration wait);

private:
    std::mutex mutex;
    std::condition_variable freed;
    bool held = false;  // under `mutex`
};
