#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// Whole-file reads and writes on the board, and a guard that puts a file back as it was.

inline std::optional<std::string> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

inline void writeFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

inline bool exists(const std::string& path) {
    return access(path.c_str(), F_OK) == 0;
}

// The file's inode number; 0 when it does not exist.
inline ino_t inodeOf(const char* path) {
    struct stat info {};
    stat(path, &info);
    return info.st_ino;
}

// The command's status as the shell gives it.
inline int run(const std::string& command) {
    return std::system(command.c_str());
}

// Saves the file (or its absence) now and restores it when the test ends.
class KeepFile {
public:
    explicit KeepFile(std::string path) : path(std::move(path)), saved(readFile(this->path)) {}
    ~KeepFile() {
        if (saved)
            writeFile(path, *saved);
        else
            unlink(path.c_str());
    }
    KeepFile(const KeepFile&) = delete;
    KeepFile& operator=(const KeepFile&) = delete;

private:
    std::string path;
    std::optional<std::string> saved;
};

// The board's record of the commands that act on the machine: one JSON array of the argument
// vector per call. Sees only the calls made after it was created.
class CallLog {
public:
    static constexpr const char* kPath = "/board/calls.log";
    using Calls = std::vector<std::vector<std::string>>;

    CallLog() : start(readFile(kPath).value_or("").size()) {}

    Calls calls() const {
        Calls result;
        std::istringstream lines(readFile(kPath).value_or("").substr(start));
        std::string line;
        while (std::getline(lines, line)) {
            if (!line.empty())
                result.push_back(nlohmann::json::parse(line).get<std::vector<std::string>>());
        }
        return result;
    }

private:
    size_t start;
};
