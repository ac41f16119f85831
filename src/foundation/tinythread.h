#pragma once

#include <pthread.h>

#include <atomic>

// Base of every long-lived thread object: start() runs run() on a new detached thread.
// Destroying the object does not stop its thread.
class TinyThread {
public:
    static constexpr int kRunning = 1;
    static constexpr int kStopped = -1;

    TinyThread() = default;
    TinyThread(const TinyThread&) = delete;
    TinyThread& operator=(const TinyThread&) = delete;

    // 1 when the thread was created, 0 when not (the error number is kept).
    int start();
    int state() const { return m_state; }
    int lastStartResult() const { return m_lastStartResult; }

protected:
    ~TinyThread() = default;
    virtual void run() = 0;

private:
    static void* run0(void* object);

    int m_lastStartResult = 0;
    std::atomic<pthread_t> m_threadId{0};
    std::atomic<int> m_state{kStopped};
};
