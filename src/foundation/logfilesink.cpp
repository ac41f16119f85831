/*
 * Gathers formatted lines in memory and appends them to the rule's file in few writes. sink_it_
 * cuts, rotates or writes out as the sizes demand before it adds a line, and rotate empties the
 * buffer before the file is moved. The size check relies on m_fileSize plus the buffer's length,
 * so writeOut changes both together. The base class holds its mutex around sink_it_ and flush_, so
 * the private methods take no lock.
 */
#include "foundation/logfilesink.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "foundation/constants.h"
#include "foundation/logrotation.h"

LogFileSink::LogFileSink(const LogRule& rule, std::function<void()> gathered)
    : m_rule(rule), m_gathered(std::move(gathered)) {
    m_buffer.reserve(kLogBufferBytes);
    openFile();
}

LogFileSink::~LogFileSink() {
    writeOut();
    if (m_fd >= 0)
        close(m_fd);
}

bool LogFileSink::openFile() {
    m_fd = open(m_rule.path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (m_fd < 0) {
        if (!m_failing)
            fprintf(stderr, "zlog: cannot open %s: %s\n", m_rule.path.c_str(), strerror(errno));
        m_failing = true;
        m_fileSize = 0;
        return false;
    }
    struct stat info {};
    m_fileSize = fstat(m_fd, &info) == 0 ? static_cast<uint64_t>(info.st_size) : 0;
    return true;
}

void LogFileSink::sink_it_(const spdlog::details::log_msg& msg) {
    spdlog::memory_buf_t line;
    formatter_->format(msg, line);
    size_t size = line.size();
    // With a maxSize of 100, a line of 130 bytes keeps its first 99 and gets a newline as the
    // 100th.
    if (m_rule.maxSize > 0 && size > m_rule.maxSize) {
        size = static_cast<size_t>(m_rule.maxSize);
        line.data()[size - 1] = '\n';
    }
    // Gathered bytes count as if they were in the file: with a maxSize of 1000, 700 bytes written
    // and 200 gathered, a line of 100 still fits and one of 101 rotates.
    if (m_rule.maxSize > 0 && m_fileSize + m_buffer.size() + size > m_rule.maxSize)
        rotate();
    if (m_buffer.size() + size > kLogBufferBytes)
        writeOut();
    // Taken after the writeOut above, so a line that follows a full buffer counts as a first one
    // and m_gathered is called again.
    const bool first = m_buffer.empty();
    m_buffer.append(line.data(), size);
    if (msg.level >= spdlog::level::warn)
        writeOut();
    else if (first)
        m_gathered();
}

void LogFileSink::flush_() {
    writeOut();
}

void LogFileSink::writeOut() {
    if (m_buffer.empty())
        return;
    // While the file cannot be opened its lines are dropped.
    if (m_fd < 0 && !openFile()) {
        m_buffer.clear();
        return;
    }
    size_t written = 0;
    while (written < m_buffer.size()) {
        const ssize_t count = write(m_fd, m_buffer.data() + written, m_buffer.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            if (!m_failing)
                fprintf(stderr, "zlog: cannot write %s: %s\n", m_rule.path.c_str(),
                        count < 0 ? strerror(errno) : "nothing written");
            m_failing = true;
            // The unwritten rest is dropped by the clear below, so the buffer does not grow while
            // writes fail.
            break;
        }
        written += static_cast<size_t>(count);
    }
    if (written == m_buffer.size())
        m_failing = false;
    m_fileSize += written;
    m_buffer.clear();
}

void LogFileSink::rotate() {
    writeOut();
    if (rotateLogFile(m_rule) != 0) {
        // The file stays where it is: it starts anew, so that it keeps within its size.
        fprintf(stderr, "zlog: cannot rotate %s: %s\n", m_rule.path.c_str(), strerror(errno));
        // The descriptor is in append mode, so the next write after the cut lands at offset 0.
        if (m_fd >= 0 && ftruncate(m_fd, 0) == 0) {
            m_fileSize = 0;
            return;
        }
    }
    // The old descriptor follows the renamed file; kept open, it would send new lines into the
    // archive.
    if (m_fd >= 0)
        close(m_fd);
    openFile();
}
