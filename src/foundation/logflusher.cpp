/*
 * Waits for a first gathered line, lets a flush period pass and then calls m_flush, over and over.
 */
#include "foundation/logflusher.h"

#include <chrono>

#include "foundation/clock.h"
#include "foundation/constants.h"

void LogFlusher::wake() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_gathered = true;
    }
    m_woken.notify_one();
}

void LogFlusher::run() {
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_woken.wait(lock, [this] { return m_gathered; });
            // Cleared before the sleep and the flush, so that a wake during either brings another
            // round instead of being lost.
            m_gathered = false;
        }
        Clock::sleepFor(std::chrono::milliseconds(kLogFlushPeriodMs));
        m_flush();
    }
}
