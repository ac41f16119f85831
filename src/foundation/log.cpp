/*
 * Appends time-stamped lines to the debug log through one object, made on the first call and never
 * deleted. writeLog formats the caller's text before it takes the lock; append then stamps the
 * line, checks the file's size and writes while the lock is held, so one thread at a time touches
 * the stream and the time fields.
 */
#include "foundation/log.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstring>

#include "foundation/constants.h"

namespace {
constexpr size_t kBufferSize = 8192;
constexpr off_t kMaxFileSize = 10485760;
}  // namespace

Log* Log::m_log = nullptr;
std::mutex Log::m_mutex;

Log::Log() {
    openFile();
}

void Log::openFile() {
    m_file.reset();
    snprintf(m_path, sizeof m_path, "%s", kDebugLogPath);
    m_time = time(nullptr);
    localtime_r(&m_time, &m_tm);
    m_file.reset(fopen(m_path, "a+e"));
}

void Log::append(const char* message) {
    m_time = time(nullptr);
    localtime_r(&m_time, &m_tm);
    char line[kBufferSize] = {};
    snprintf(line, sizeof line, "[%02d-%02d-%02d %02d:%02d:%02d] %s\n", m_tm.tm_year + 1900,
             m_tm.tm_mon + 1, m_tm.tm_mday, m_tm.tm_hour, m_tm.tm_min, m_tm.tm_sec, message);

    struct stat info {};
    // The size is looked at before the write, so the file can pass the limit by one line. The full
    // file is deleted, not archived.
    if (m_file && fstat(fileno(m_file.get()), &info) == 0 && info.st_size > kMaxFileSize) {
        unlink(m_path);
        openFile();
    }
    // Lines are dropped while the file cannot be opened; the next line tries again.
    if (!m_file)
        openFile();
    if (!m_file)
        return;
    fputs(line, m_file.get());
    fflush(m_file.get());
}

void Log::writeLog(const char* format, ...) {
    char message[kBufferSize] = {};
    va_list args;
    va_start(args, format);
    vsnprintf(message, sizeof message, format, args);
    va_end(args);

    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_log)
        m_log = new Log();
    m_log->append(message);
}
