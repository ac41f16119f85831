#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <spdlog/common.h>

// One rule of the log configuration's [rules] section, in zlog's syntax:
//
//   category.LEVEL output[, SIZE[ * COUNT][ ~ "ARCHIVE"]][; format]
//
// LEVEL is the least level written (*, DEBUG, INFO, WARN, ERROR, FATAL); the output is
// >stdout, >stderr or a file's "path". A file rotates once it would grow past SIZE bytes
// (a number, with k = 1000, kb = 1024, m, mb, g or gb after it; 0: never): the file becomes
// the newest archive, ARCHIVE with #r (or #Nr, padded to N digits) replaced by 0, and each
// older archive moves up one number. COUNT archives are kept (0 or none: all of them), so
// the file and its archives together hold at most SIZE * (COUNT + 1) bytes. ARCHIVE is
// "path.#r" unless given. The format's name is not used: every line has one layout.
struct LogRule {
    enum class Output { Stdout, Stderr, File };

    std::string category;
    spdlog::level::level_enum level = spdlog::level::trace;
    Output output = Output::File;
    std::string path;
    uint64_t maxSize = 0;
    unsigned maxArchives = 0;
    // The archive's path around its number, and the number's least width.
    std::string archivePrefix;
    std::string archiveSuffix;
    int archiveWidth = 0;

    // The path of the archive with this number (0 the newest).
    std::string archivePath(unsigned number) const;
};

// The rule of a line of the [rules] section, or nothing when the line is not a usable rule.
std::optional<LogRule> parseLogRule(const std::string& line);
