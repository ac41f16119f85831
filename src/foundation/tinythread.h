#pragma once

#include <atomic>
#include <memory>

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
    // kRunning while a thread of this object is inside run(), else kStopped.
    int state() const { return m_runs->load() > 0 ? kRunning : kStopped; }
    int lastStartResult() const { return m_lastStartResult; }

protected:
    ~TinyThread() = default;
    virtual void run() = 0;

private:
    struct Launch;
    static void* run0(void* launch);

    int m_lastStartResult = 0;
    // Threads inside run(). Shared with them: once run() has returned a thread touches
    // nothing of the object, which may be gone by then, only this count.
    std::shared_ptr<std::atomic<int>> m_runs = std::make_shared<std::atomic<int>>(0);
};
