#include "interfaces/web/weblibrarylog.h"

#include <string>

#include <libwebsockets.h>

#include "foundation/logdigest.h"
#include "foundation/logging.h"
#include "foundation/printabletext.h"

namespace {

// The library complains of what clients send as often as they send it (from the service
// thread, and through lws_cancel_service from any).
LogDigest libraryLines("lines of the web library");

void emitLibraryLine(int level, const char* line) {
    if (!libraryLines.admit())
        return;
    std::string text = line ? line : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    text = LogExcerpt(text);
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
