#pragma once

#include <cstddef>

// The small part of zlog's interface the program uses, implemented over spdlog.
// The configuration's [rules] section names, for each category, the least level, the output
// ("path", >stdout or >stderr) and a file's rotation of each rule (foundation/logrule.h).
// Warnings and errors reach their file at once; the other lines within a flush period
// (foundation/logfilesink.h).

enum {
    ZLOG_LEVEL_DEBUG = 20,
    ZLOG_LEVEL_INFO = 40,
    ZLOG_LEVEL_WARN = 80,
    ZLOG_LEVEL_ERROR = 100,
};

struct zlog_category_t;

// 0 on success, -1 when the file cannot be read or holds a rule that cannot be used.
int zlog_init(const char* confpath);

// Writes out the lines gathered so far: before the process ends by _exit.
void zlog_flush();

// The category, or null when zlog is not initialised or no rule names the category.
zlog_category_t* zlog_get_category(const char* cname);

void zlog(zlog_category_t* category, const char* file, size_t filelen, const char* func,
          size_t funclen, long line, int level, const char* format, ...)
    __attribute__((format(printf, 8, 9)));
