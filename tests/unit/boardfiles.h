#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

// What the tests that run inside a board ask of its files and its shell.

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
