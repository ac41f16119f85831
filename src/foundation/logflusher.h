#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>

#include "foundation/tinythread.h"

// Writes out the lines that the log files gather, a flush period after the first of
// them: a burst of lines costs one write, and an idle program is not woken for it.
class LogFlusher final : public TinyThread {
public:
    explicit LogFlusher(std::function<void()> flush) : m_flush(std::move(flush)) {}

    // A log file has gathered a first line.
    void wake();

protected:
    void run() override;

private:
    const std::function<void()> m_flush;
    std::mutex m_mutex;
    std::condition_variable m_woken;
    bool m_gathered = false;
};
