#pragma once

#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>

#include "foundation/constants.h"
#include "foundation/logging.h"

// The lines the program logs from the moment it is made. Sets up logging on first use, as the
// daemon does at start, with the board's configuration asking for every level in kDaemonLog
// (the device's own asks for info and above).
class LogCapture {
public:
    static constexpr const char* kDaemonLog = "/var/log/ampcontrold.log";
    static constexpr const char* kRules = "[rules]\ndefault.* \"/var/log/ampcontrold.log\"\n";

    LogCapture() {
        if (!*GetLogCategory()) {
            std::ofstream(kLogConfPath) << kRules;
            InitLog(*GetLogCategory(), kLogConfPath);
        }
        zlog_flush();
        struct stat info {};
        start = stat(kDaemonLog, &info) == 0 ? info.st_size : 0;
    }

    std::string text() const {
        zlog_flush();
        std::ifstream in(kDaemonLog, std::ios::binary);
        in.seekg(start);
        std::stringstream content;
        content << in.rdbuf();
        return content.str();
    }

    // True when a line of the level ("debug", "info", "warn", "error") ends in the message.
    bool has(const std::string& level, const std::string& message) const {
        std::istringstream lines(text());
        std::string line;
        while (std::getline(lines, line)) {
            if (line.find(" " + level + " [") != std::string::npos &&
                line.size() >= message.size() + 2 &&
                line.compare(line.size() - message.size() - 2, std::string::npos, "] " + message) ==
                    0)
                return true;
        }
        return false;
    }

private:
    off_t start = 0;
};
