#include "foundation/tools.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "foundation/constants.h"
#include "foundation/logging.h"
#include "foundation/shellquote.h"

namespace {

struct PipeCloser {
    void operator()(FILE* pipe) const { pclose(pipe); }
};

}  // namespace

Tools& Tools::getInstanc() {
    static Tools* instance = new Tools();
    return *instance;
}

int Tools::runCommand(const std::string& command, std::vector<std::string>& lines) {
    lines.clear();
    std::unique_ptr<FILE, PipeCloser> pipe(popen(command.c_str(), "re"));
    if (!pipe)
        return -1;
    char buffer[128];
    while (true) {
        memset(buffer, 0, sizeof buffer);
        if (!fgets(buffer, sizeof buffer, pipe.get()))
            break;
        size_t length = strlen(buffer);
        if (length > 0 && buffer[length - 1] == '\n')
            --length;
        lines.emplace_back(buffer, length);
    }
    return static_cast<int>(lines.size());
}

int Tools::myexec(const std::string& command, std::vector<std::string>& lines) {
    const int count = runCommand(command, lines);
    if (count < 0)
        LOG_DEBUG("cannot run cmd %s", command.c_str());
    return count;
}

int Tools::RestartSshd() {
    return std::system(kSshdRestartCommand);
}

int Tools::StopSshd() {
    return std::system(kSshdStopCommand);
}

void Tools::DeleteUser(const std::string& userName) {
    const std::string command = std::string(kDeleteUserTool) + " " + shellQuote(userName);
    LOG_DEBUG("deleteUserCmd: %s", command.c_str());
    std::system(command.c_str());
}

std::string Tools::GetUuid() {
    std::vector<std::string> lines;
    myexec(kUuidCommand, lines);
    return lines.empty() ? kUuidFallback : lines.front();
}

std::string Tools::GetOsVersion() {
    std::vector<std::string> lines;
    myexec(kOsVersionCommand, lines);
    if (lines.empty())
        return kUnknownOsVersion;
    return lines.front().substr(0, lines.front().find('-'));
}
