/*
 * Adds and removes users by editing the passwd and shadow files as lists of colon-separated lines.
 * Both commands check their arguments before reading a file, handle passwd before shadow, and
 * return 0 on success or 1 after a failure. Each file is read whole, changed in memory and written
 * back through replaceText(). No group entry or home directory is made.
 */
#include <algorithm>
#include <cstdio>
#include <ctime>

#include "commands.h"
#include "files.h"

namespace {

constexpr const char* kPasswd = "/etc/passwd";
constexpr const char* kShadow = "/etc/shadow";
constexpr long kFirstUid = 1000;
constexpr long kUidEnd = 60000;
constexpr size_t kMaxNameLength = 32;

bool isWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The board's adduser takes [A-Za-z0-9_] first, then also '-' and '.', and '$' last.
bool validUserName(const std::string& name) {
    if (name.empty() || name.size() > kMaxNameLength || !isWordChar(name[0]))
        return false;
    // A final '$' is left out of the loop below, so "host$" is checked as "host". A lone "$" has
    // already failed the first-character test.
    const size_t end = name.size() > 1 && name.back() == '$' ? name.size() - 1 : name.size();
    for (size_t i = 1; i < end; ++i) {
        if (!isWordChar(name[i]) && name[i] != '-' && name[i] != '.')
            return false;
    }
    return true;
}

// Fields count from 0: index 2 of "guest:x:1000:1000" is "1000". A line with too few colons gives
// an empty string, just as an empty field does.
std::string field(const std::string& line, size_t index) {
    size_t start = 0;
    for (size_t i = 0; i < index; ++i) {
        start = line.find(':', start);
        if (start == std::string::npos)
            return "";
        ++start;
    }
    return line.substr(start, line.find(':', start) - start);
}

bool hasAccount(const std::vector<std::string>& lines, const std::string& name) {
    for (const std::string& line : lines) {
        if (field(line, 0) == name)
            return true;
    }
    return false;
}

bool readLines(const char* path, std::vector<std::string>& lines) {
    const std::optional<std::string> text = readText(path);
    if (!text) {
        std::perror(path);
        return false;
    }
    lines = splitLines(*text);
    return true;
}

bool writeLines(const char* path, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return replaceText(path, text);
}

// The next free user id of the people's range.
long nextUid(const std::vector<std::string>& passwd) {
    // Starting one below the range makes the first id 1000 when nobody is in it. Gaps are not
    // reused: 1000 and 1005 lead to 1006.
    long highest = kFirstUid - 1;
    for (const std::string& line : passwd) {
        const std::string uid = field(line, 2);
        if (std::count(line.begin(), line.end(), ':') < 3 || !isDigits(uid))
            continue;
        long value = 0;
        // Capping at each digit keeps a very long number from overflowing, and the capped value
        // 60000 then falls outside the range.
        for (const char digit : uid)
            value = std::min(value * 10 + (digit - '0'), kUidEnd);
        if (value >= kFirstUid && value < kUidEnd && value > highest)
            highest = value;
    }
    return highest + 1;
}

}  // namespace

int addUser(const Arguments& args) {
    std::string shell = "/bin/sh";
    size_t at = 0;
    // Runs only while another argument follows the option, so reading the value of -s stays within
    // the list. With "-s guest" alone, guest becomes the shell and the count check below prints
    // the usage.
    while (args.size() - at > 1 && args[at][0] == '-') {
        const std::string option = args[at++];
        if (option == "-s") {
            shell = args[at++];
        } else if (option != "-D") {
            std::fprintf(stderr, "adduser: unsupported option %s\n", option.c_str());
            return 1;
        }
    }
    if (args.size() - at != 1) {
        std::fputs("Usage: adduser [-D] [-s SHELL] USER\n", stderr);
        return 1;
    }
    const std::string& name = args[at];
    if (!validUserName(name)) {
        std::fprintf(stderr, "adduser: illegal user name '%s'\n", name.c_str());
        return 1;
    }
    std::vector<std::string> passwd, shadow;
    if (!readLines(kPasswd, passwd))
        return 1;
    if (hasAccount(passwd, name)) {
        std::fprintf(stderr, "adduser: user '%s' in use\n", name.c_str());
        return 1;
    }
    const std::string uid = std::to_string(nextUid(passwd));
    // The same number serves as user and group id, and the x says that the password field is kept
    // in shadow.
    passwd.push_back(name + ":x:" + uid + ":" + uid + ":Linux User,,,:/home/" + name + ":" + shell);
    if (!writeLines(kPasswd, passwd) || !readLines(kShadow, shadow))
        return 1;
    // Shadow dates are whole days since the epoch, hence the division by the seconds in a day.
    const long day = static_cast<long>(std::time(nullptr) / 86400);
    // No password hashes to "!", so the account cannot log in by password until one is set.
    shadow.push_back(name + ":!:" + std::to_string(day) + ":0:99999:7:::");
    return writeLines(kShadow, shadow) ? 0 : 1;
}

int deleteUser(const Arguments& args) {
    if (args.size() != 1) {
        std::fputs("Usage: deluser USER\n", stderr);
        return 1;
    }
    const std::string& name = args[0];
    std::vector<std::string> passwd;
    if (!readLines(kPasswd, passwd))
        return 1;
    if (!hasAccount(passwd, name)) {
        std::fprintf(stderr, "deluser: unknown user %s\n", name.c_str());
        return 1;
    }
    // Every line with this name goes, duplicates included. Shadow needs no matching entry: without
    // one, its lines are written back as they were.
    for (const char* path : {kPasswd, kShadow}) {
        std::vector<std::string> lines, kept;
        if (!readLines(path, lines))
            return 1;
        for (const std::string& line : lines) {
            if (field(line, 0) != name)
                kept.push_back(line);
        }
        if (!writeLines(path, kept))
            return 1;
    }
    return 0;
}
