/*
 * Starts a detached thread that takes over a heap-made Launch and calls the object's run(),
 * counted in before and out after.
 */
#include "foundation/tinythread.h"

#include <pthread.h>

// What the new thread needs, owned by it.
struct TinyThread::Launch {
    TinyThread* object;
    std::shared_ptr<std::atomic<int>> runs;
};

int TinyThread::start() {
    auto* launch = new Launch{this, m_runs};
    pthread_t thread;
    m_lastStartResult = pthread_create(&thread, nullptr, &TinyThread::run0, launch);
    if (m_lastStartResult != 0) {
        // No thread exists to take the Launch over, so it is freed here.
        delete launch;
        return 0;
    }
    return 1;
}

void* TinyThread::run0(void* argument) {
    const std::unique_ptr<Launch> launch(static_cast<Launch*>(argument));
    // Counted by the new thread itself, so state() may still give kStopped just after start()
    // returns.
    ++*launch->runs;
    pthread_detach(pthread_self());
    launch->object->run();
    --*launch->runs;
    return nullptr;
}
