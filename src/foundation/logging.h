#pragma once

#include <string>

#include "foundation/zlog.h"

// The process-wide category handle: null until InitLog has run.
zlog_category_t** GetLogCategory();

// Remounts the root read-write around zlog's set-up and read-only again after it.
// Returns 1; throws std::runtime_error when zlog or its category cannot be set up.
int InitLog(zlog_category_t*& category, const std::string& confPath);

#define AMP_LOG(level, ...)                                                                 \
    zlog(*GetLogCategory(), __FILE__, sizeof(__FILE__) - 1, __func__, sizeof(__func__) - 1, \
         __LINE__, level, __VA_ARGS__)

#define LOG_DEBUG(...) AMP_LOG(ZLOG_LEVEL_DEBUG, __VA_ARGS__)
#define LOG_INFO(...) AMP_LOG(ZLOG_LEVEL_INFO, __VA_ARGS__)
#define LOG_WARN(...) AMP_LOG(ZLOG_LEVEL_WARN, __VA_ARGS__)
#define LOG_ERROR(...) AMP_LOG(ZLOG_LEVEL_ERROR, __VA_ARGS__)
