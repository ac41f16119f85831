/*
 * Sets up zlog between two remounts of the root file system and keeps the category handle that the
 * log macros use. Once the first remount has run, each way out of InitLog runs the read-only one,
 * the failing ways included.
 */
#include "foundation/logging.h"

#include <stdexcept>

#include "foundation/constants.h"
#include "foundation/shellcommand.h"

zlog_category_t** GetLogCategory() {
    static zlog_category_t* category = nullptr;
    return &category;
}

int InitLog(zlog_category_t*& category, const std::string& confPath) {
    const int readWrite = runShellCommand(kRemountRw);
    if (zlog_init(confPath.c_str()) != 0) {
        runShellCommand(kRemountRo);
        throw std::runtime_error("Failed to initialize zlog");
    }
    // A category that is already set is kept as it is.
    if (category) {
        runShellCommand(kRemountRo);
        return 1;
    }
    category = zlog_get_category("default");
    const int readOnly = runShellCommand(kRemountRo);
    if (!category)
        throw std::runtime_error("Failed to get zlog category");
    // Only now is there a log to tell.
    if (readWrite != 0 || readOnly != 0)
        LOG_ERROR("remounting the root file system failed: %d, %d", readWrite, readOnly);
    return 1;
}
