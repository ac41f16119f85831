/*
 * Runs shell commands and hands their output back as lines. runCommand splits the text and myexec
 * adds a debug message when nothing could be run. The queries at the end go through myexec and
 * take the first line of the answer, with a constant in its place when no line came. The user and
 * SSH daemon actions need no output and call runShellCommand directly.
 */
#include "foundation/tools.h"

#include <algorithm>
#include <cstring>

#include "foundation/constants.h"
#include "foundation/logging.h"
#include "foundation/shellcommand.h"

namespace {

// Output lines arrive in pieces of at most this many characters.
constexpr size_t kLinePiece = 127;

}  // namespace

Tools& Tools::getInstanc() {
    static Tools* instance = new Tools();
    return *instance;
}

int Tools::runCommand(const std::string& command, std::vector<std::string>& lines) {
    lines.clear();
    std::string output;
    // A result of -1 counts as failure only without output; otherwise what was printed is still
    // split and returned.
    if (runShellCommand(command, output) == -1 && output.empty())
        return -1;
    for (size_t start = 0; start < output.size();) {
        // A 300-character line gives pieces of 127, 127 and 46. One of exactly 127 gives that
        // piece and then an empty one, since its newline starts the next round.
        size_t end = std::min(output.size(), start + kLinePiece);
        const size_t lineEnd = output.find('\n', start);
        if (lineEnd != std::string::npos && lineEnd < end)
            end = lineEnd + 1;
        std::string piece = output.substr(start, end - start);
        start = end;
        // Read as C strings: a NUL byte ends the piece.
        piece.resize(strnlen(piece.c_str(), piece.size()));
        if (!piece.empty() && piece.back() == '\n')
            piece.pop_back();
        lines.push_back(std::move(piece));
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
    return runShellCommand(kSshdRestartCommand);
}

int Tools::StopSshd() {
    return runShellCommand(kSshdStopCommand);
}

void Tools::DeleteUser(const std::string& userName) {
    const std::string command = shellCommand(kDeleteUserTool, {userName});
    LOG_DEBUG("deleteUserCmd: %s", command.c_str());
    if (runShellCommand(command) != 0)
        LOG_ERROR("failed to delete user %s", userName.c_str());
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
    // Cuts at the first dash, so "1.2-rc" gives "1.2". Without a dash, find returns npos and the
    // whole line stays.
    return lines.front().substr(0, lines.front().find('-'));
}
