/*
 * Turns one rule line into a LogRule and builds archive paths from it. parseLogRule moves a single
 * RuleCursor through selector, output, size, count and archive, and returns nothing at the first
 * part that does not fit. The helpers share the cursor's position, so the order of the calls is
 * the order of the syntax.
 */
#include "foundation/logrule.h"

#include <cctype>
#include <climits>
#include <cstdio>

namespace {

// Reads a rule from left to right; blanks between the parts are skipped.
struct RuleCursor {
    // A reference, so the text must outlive the cursor.
    const std::string& text;
    size_t at = 0;

    void skipBlanks() {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\r'))
            ++at;
    }
    // Moves past the character only on a match, so the caller can try one optional part after
    // another.
    bool take(char expected) {
        skipBlanks();
        if (at < text.size() && text[at] == expected) {
            ++at;
            return true;
        }
        return false;
    }
    bool atEnd() {
        skipBlanks();
        return at >= text.size();
    }
    // The characters up to the next blank or one of the stops.
    std::string word(const char* stops) {
        skipBlanks();
        const size_t start = at;
        while (at < text.size() && text[at] != ' ' && text[at] != '\t' &&
               std::string(stops).find(text[at]) == std::string::npos)
            ++at;
        return text.substr(start, at - start);
    }
    std::optional<std::string> quoted() {
        if (!take('"'))
            return std::nullopt;
        // The next quote ends the text: there is no escape, so a quoted path cannot hold a quote.
        const size_t close = text.find('"', at);
        if (close == std::string::npos)
            return std::nullopt;
        std::string inside = text.substr(at, close - at);
        at = close + 1;
        return inside;
    }
    std::optional<uint64_t> number() {
        skipBlanks();
        const size_t start = at;
        uint64_t value = 0;
        while (at < text.size() && isdigit(static_cast<unsigned char>(text[at]))) {
            const unsigned digit = static_cast<unsigned>(text[at] - '0');
            // Tests before the multiplication whether value * 10 + digit would pass UINT64_MAX,
            // 18446744073709551615: after 1844674407370955161 a 5 is taken and a 6 refused.
            if (value > (UINT64_MAX - digit) / 10)
                return std::nullopt;
            value = value * 10 + digit;
            ++at;
        }
        // No digit at all is a failure, which keeps it apart from a written 0.
        if (at == start)
            return std::nullopt;
        return value;
    }
};

bool parseLevel(const std::string& word, spdlog::level::level_enum& level) {
    static const struct {
        const char* name;
        spdlog::level::level_enum level;
    } kLevels[] = {
        {"*", spdlog::level::trace},   {"DEBUG", spdlog::level::debug},
        {"INFO", spdlog::level::info}, {"WARN", spdlog::level::warn},
        {"ERROR", spdlog::level::err}, {"FATAL", spdlog::level::critical},
    };
    for (const auto& entry : kLevels) {
        // Level names must match in case, unlike the size units below.
        if (word == entry.name) {
            level = entry.level;
            return true;
        }
    }
    return false;
}

// A number of bytes with its unit, as zlog writes them: 10MB, 500k, 4096.
std::optional<uint64_t> byteSize(RuleCursor& cursor) {
    const auto value = cursor.number();
    if (!value)
        return std::nullopt;
    std::string unit;
    // The unit must touch the digits. "10MB" becomes 10 * 1048576 = 10485760, while "10 MB" reads
    // as plain 10 and the M left over makes parseLogRule refuse the line.
    while (cursor.at < cursor.text.size() &&
           isalpha(static_cast<unsigned char>(cursor.text[cursor.at])))
        unit += static_cast<char>(tolower(static_cast<unsigned char>(cursor.text[cursor.at++])));
    static const struct {
        const char* name;
        uint64_t factor;
    } kUnits[] = {
        {"", 1},         {"k", 1000},       {"kb", 1024},       {"m", 1000000},
        {"mb", 1048576}, {"g", 1000000000}, {"gb", 1073741824},
    };
    for (const auto& entry : kUnits) {
        if (unit == entry.name) {
            // Dividing the limit by the factor finds an overflow without causing one.
            if (*value > UINT64_MAX / entry.factor)
                return std::nullopt;
            return *value * entry.factor;
        }
    }
    return std::nullopt;
}

// Splits the archive path at its one #r or #Nr.
bool splitArchive(const std::string& archive, LogRule& rule) {
    // "log.#2r.gz" gives the prefix "log.", the width 2 and the suffix ".gz", so archive 7 is
    // "log.07.gz".
    const size_t mark = archive.find('#');
    if (mark == std::string::npos)
        return false;
    size_t at = mark + 1;
    int width = 0;
    while (at < archive.size() && isdigit(static_cast<unsigned char>(archive[at]))) {
        width = width * 10 + (archive[at] - '0');
        // The bound keeps the padded number within archivePath's 32-byte buffer and the width
        // itself from overflowing.
        if (width > 20)
            return false;
        ++at;
    }
    if (at >= archive.size() || archive[at] != 'r' || archive.find('#', at) != std::string::npos)
        return false;
    rule.archivePrefix = archive.substr(0, mark);
    rule.archiveSuffix = archive.substr(at + 1);
    rule.archiveWidth = width;
    return true;
}

}  // namespace

std::string LogRule::archivePath(unsigned number) const {
    char digits[32];
    // The width is a minimum: at width 2, 3 becomes 03 and 123 stays 123.
    snprintf(digits, sizeof digits, "%0*u", archiveWidth, number);
    return archivePrefix + digits + archiveSuffix;
}

std::optional<LogRule> parseLogRule(const std::string& line) {
    RuleCursor cursor{line};
    const std::string selector = cursor.word("");
    const size_t dot = selector.find('.');
    // The first dot splits the selector, and an empty category is refused.
    if (dot == std::string::npos || dot == 0)
        return std::nullopt;
    LogRule rule;
    rule.category = selector.substr(0, dot);
    if (!parseLevel(selector.substr(dot + 1), rule.level))
        return std::nullopt;

    cursor.skipBlanks();
    // The > is only looked at, not taken, because the word read next includes it.
    if (cursor.at < line.size() && line[cursor.at] == '>') {
        const std::string stream = cursor.word(",;");
        if (stream == ">stdout")
            rule.output = LogRule::Output::Stdout;
        else if (stream == ">stderr")
            rule.output = LogRule::Output::Stderr;
        else
            return std::nullopt;
    } else {
        const auto path = cursor.quoted();
        if (!path || path->empty())
            return std::nullopt;
        rule.path = *path;
    }

    // Without a size, maxSize stays 0 and the file never rotates. A stream with a size is refused.
    if (cursor.take(',')) {
        if (rule.output != LogRule::Output::File)
            return std::nullopt;
        const auto size = byteSize(cursor);
        if (!size)
            return std::nullopt;
        rule.maxSize = *size;
        if (cursor.take('*')) {
            const auto count = cursor.number();
            // Checked before the cast, which would otherwise wrap a large count to a small one.
            if (!count || *count > UINT_MAX)
                return std::nullopt;
            rule.maxArchives = static_cast<unsigned>(*count);
        }
        std::string archive = rule.path + ".#r";
        if (cursor.take('~')) {
            const auto given = cursor.quoted();
            if (!given)
                return std::nullopt;
            archive = *given;
        }
        // The default archive goes through the same split, so a file path that itself holds a # is
        // refused unless an archive is given.
        if (!splitArchive(archive, rule))
            return std::nullopt;
    }
    // What follows the semicolon names the format, which is not used.
    if (cursor.take(';') || cursor.atEnd())
        return rule;
    // Text left over after the last part makes the whole line unusable.
    return std::nullopt;
}
