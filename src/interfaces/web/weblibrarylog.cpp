#include "interfaces/web/weblibrarylog.h"

#include <chrono>
#include <mutex>
#include <string>

#include <libwebsockets.h>

#include "foundation/clock.h"
#include "foundation/logging.h"
#include "foundation/printabletext.h"
#include "interfaces/text/tokenbucket.h"
#include "interfaces/web/constants.h"

namespace {

// The library logs from the service thread, and through lws_cancel_service from any.
struct LibraryLog {
    std::mutex mutex;
    TokenBucket lines{kWebLibraryLogBurst, std::chrono::seconds(1)};
    int heldBack = 0;
};

LibraryLog& libraryLog() {
    static LibraryLog* log = new LibraryLog();
    return *log;
}

void emitLibraryLine(int level, const char* line) {
    LibraryLog& log = libraryLog();
    int held = 0;
    {
        std::lock_guard<std::mutex> lock(log.mutex);
        if (!log.lines.take(Clock::now())) {
            ++log.heldBack;
            return;
        }
        held = log.heldBack;
        log.heldBack = 0;
    }
    std::string text = line ? line : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    text = PrintableText(text);
    if (held > 0)
        text += " (" + std::to_string(held) + " lines of the library held back before this one)";
    if (level & LLL_ERR)
        LOG_ERROR("libwebsockets: %s", text.c_str());
    else if (level & LLL_WARN)
        LOG_WARN("libwebsockets: %s", text.c_str());
    else
        LOG_INFO("libwebsockets: %s", text.c_str());
}

}  // namespace

void routeLibraryLog(int levels) {
    lws_set_log_level(levels, emitLibraryLine);
}
