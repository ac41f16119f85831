// Stand-in for the commands that act on the real board: one program under every name the
// board's scripts and tools have (sim/stubs links them to it).
//
// Every call appends its argument vector, as one JSON array, to the board's call log; commands
// that must leave a trace the program reads back do that here too.
//
// A call that inherited a descriptor other than standard input, output and error leaves one
// JSON object in /board/inherited-fds.log: the call and each descriptor with what it refers to
// (the program must open every descriptor close-on-exec).
//
// A test makes a command fail by writing an exit status into /board/stub-exit/NAME (NAME as the
// call log shows it, without its directory); the command then only logs its call and ends with
// that status (a failing device_fw_upgrade.sh also leaves its error log, as the real one).
// "hold" there instead keeps the command running, its call logged, until the file says
// otherwise or is gone.
//
// The board power script /etc/init.d/S90gpiopreset hands its verb to the chip simulator
// (ampboard), which switches the chips' supplies as the verb says; getgpiovalue.sh PIN prints
// the line's level as the chip simulator holds it (a test holds the amplifier not ready there).
//
// USB sticks: a test puts a stick's files into the fixture folder /board/usb/DEV and creates the
// block device /dev/DEV (a plain file with some bytes); "mount /dev/DEV DIR ..." then mounts a
// tmpfs named /dev/DEV on DIR holding a copy of the folder (no folder: not a file system the
// board can mount), and "umount DIR" takes it away again.
//
// The daemon runs these at every start and power cycle: a native program, started in a
// fraction of the time an interpreter takes.
#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <thread>

#include "commands.h"
#include "files.h"
#include "jsonline.h"

namespace {

constexpr const char* kCallLog = "/board/calls.log";
constexpr const char* kInheritedFdsLog = "/board/inherited-fds.log";
constexpr const char* kStubExit = "/board/stub-exit";
constexpr const char* kUpgradeErrorLog = "/media/userdata/upgrade_error.log";
// A test holds a command in its run by writing this into its stub-exit file; no held command
// outlives a test that forgets it by much.
constexpr const char* kHold = "hold";
constexpr auto kHoldLimit = std::chrono::seconds(120);
constexpr auto kHoldPoll = std::chrono::milliseconds(20);

const std::map<std::string, int (*)(const Arguments&)> kActions = {
    {"adduser", addUser},
    {"deluser", deleteUser},
    {"mount", mountStick},
    {"umount", unmountStick},
    {"/etc/init.d/S90gpiopreset", presetGpio},
    {"getgpiovalue.sh", printGpioValue},
    {"device_network_config.sh", configureNetwork},
};

// Descriptors beyond 0, 1 and 2 that this process holds from its start, with their targets.
JsonFields inheritedFds() {
    JsonFields found;
    DIR* listing = opendir("/proc/self/fd");
    if (!listing)
        return found;
    const int own = dirfd(listing);
    while (const dirent* entry = readdir(listing)) {
        const int fd = std::atoi(entry->d_name);
        if (fd <= STDERR_FILENO || fd == own)
            continue;
        char target[PATH_MAX];
        const std::string link = std::string("/proc/self/fd/") + entry->d_name;
        const ssize_t length = readlink(link.c_str(), target, sizeof target);
        if (length >= 0)
            found.emplace_back(entry->d_name, jsonString(std::string(target, length)));
    }
    closedir(listing);
    return found;
}

// The path with "." and ".." and repeated slashes taken out, made absolute from the current
// directory.
std::string absolutePath(const std::string& path) {
    std::string full = path;
    if (full.empty() || full[0] != '/') {
        char here[PATH_MAX];
        full = std::string(getcwd(here, sizeof here) ? here : "") + "/" + path;
    }
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= full.size()) {
        size_t end = full.find('/', start);
        if (end == std::string::npos)
            end = full.size();
        const std::string part = full.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string normal;
    for (const std::string& part : parts)
        normal += "/" + part;
    return normal.empty() ? "/" : normal;
}

bool isSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r') || (c >= '\x1c' && c <= '\x1f');
}

std::string stripped(const std::string& text) {
    size_t first = 0, end = text.size();
    while (first < end && isSpace(text[first]))
        ++first;
    while (end > first && isSpace(text[end - 1]))
        --end;
    return text.substr(first, end - first);
}

// A whole number as Python's int() reads one: a sign, then digits, '_' allowed between them.
std::optional<long long> wholeNumber(const std::string& text) {
    size_t at = text.size() > 0 && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    const bool negative = at == 1 && text[0] == '-';
    if (at == text.size())
        return std::nullopt;
    long long value = 0;
    for (bool digitBefore = false; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '_' && digitBefore && at + 1 < text.size() && text[at + 1] != '_') {
            digitBefore = false;
            continue;
        }
        if (c < '0' || c > '9' || value > (LLONG_MAX - 9) / 10)
            return std::nullopt;
        value = value * 10 + (c - '0');
        digitBefore = true;
    }
    return negative ? -value : value;
}

// The exit status a test chose for the command, or nothing. While the test holds the command
// ("hold" in its file), the command waits, at most kHoldLimit.
std::optional<long long> forcedExit(const std::string& name) {
    const std::string path = std::string(kStubExit) + "/" + name;
    const auto deadline = std::chrono::steady_clock::now() + kHoldLimit;
    std::string text;
    for (;;) {
        const std::optional<std::string> content = readText(path);
        if (!content)
            return std::nullopt;
        text = stripped(*content);
        if (text != kHold || std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(kHoldPoll);
    }
    return wholeNumber(text);
}

int failed(const std::string& name, long long status) {
    if (name == "device_fw_upgrade.sh" && status != 0 &&
        !writeText(kUpgradeErrorLog, "upgrade failed with status " + std::to_string(status) + "\n"))
        return 1;
    return static_cast<int>(status & 0xff);
}

}  // namespace

int main(int argc, char** argv) {
    const JsonFields fds = inheritedFds();
    // Commands found on PATH are logged by name, scripts at device paths by their path. A shell
    // gives the first by its name already; an emulator's wrapper gives the path it was started at.
    std::string invoked = argv[0];
    char real[PATH_MAX];
    if (realpath(invoked.c_str(), real) && directoryOf(absolutePath(invoked)) == directoryOf(real))
        invoked = baseName(invoked);
    JsonStrings call{invoked};
    call.insert(call.end(), argv + 1, argv + argc);
    if (!appendText(kCallLog, jsonArray(call) + "\n"))
        return 1;
    if (!fds.empty() &&
        !appendText(kInheritedFdsLog,
                    jsonObject({{"call", jsonArray(call)}, {"fds", jsonObject(fds)}}) + "\n"))
        return 1;
    const std::string name = baseName(invoked);
    if (const std::optional<long long> status = forcedExit(name))
        return failed(name, *status);
    const auto action = kActions.find(invoked);
    return action == kActions.end() ? 0 : action->second(Arguments(argv + 1, argv + argc));
}
