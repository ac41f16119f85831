#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include <spdlog/sinks/base_sink.h>

#include "foundation/logrule.h"

// The file of a log rule. A warning or an error reaches the file at once, with every line
// before it, so that a kill or a crash loses none of them; the other lines gather in memory
// until the buffer is full, a warning or an error comes, or flush() is called. Before a
// line would take the file past the rule's size the file rotates (a longer line is cut to the
// size): no file of the rule ever holds more than that.
class LogFileSink : public spdlog::sinks::base_sink<std::mutex> {
public:
    // gathered: called, under the sink's lock, when a line is the first in memory.
    LogFileSink(const LogRule& rule, std::function<void()> gathered);
    ~LogFileSink() override;

    // False when the file could not be opened (told on standard error).
    bool isOpen() const { return m_fd >= 0; }

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override;
    void flush_() override;

private:
    bool openFile();
    void writeOut();
    void rotate();

    const LogRule m_rule;
    const std::function<void()> m_gathered;
    int m_fd = -1;
    // What the file holds, as far as this sink wrote it.
    uint64_t m_fileSize = 0;
    std::string m_buffer;
    // A failed open or write is told once, not once a line.
    bool m_failing = false;
};
