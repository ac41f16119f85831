#pragma once

#include <cstdio>
#include <ctime>
#include <memory>
#include <mutex>

// The separate debug log file: one time-stamped line per call, started anew above 10 MiB.
class Log {
public:
    static void writeLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

private:
    Log();
    void openFile();
    void append(const char* message);

    static Log* m_log;
    static std::mutex m_mutex;

    time_t m_time = 0;
    struct tm m_tm = {};
    std::unique_ptr<FILE, int (*)(FILE*)> m_file{nullptr, fclose};
    char m_path[32] = {};
};
