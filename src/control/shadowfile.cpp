/*
 * Checks the form of a password hash and rewrites one user's entry in the text of the password
 * file, both purely in memory. A hash that passes isPasswordHash holds neither ':' nor a line
 * break, so setShadowPassword, which writes it as given, then cannot shift a field or split a
 * line.
 */
#include "control/shadowfile.h"

#include <cstring>
#include <vector>

namespace {

// SHA-512 gives 512 bits; at 6 bits a character that takes 86.
constexpr size_t kHashLength = 86;
constexpr size_t kMaxSaltLength = 16;

bool isCryptChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '/';
}

size_t cryptRun(const std::string& text, size_t from) {
    size_t end = from;
    while (end < text.size() && isCryptChar(text[end]))
        ++end;
    return end - from;
}

// Empty fields are kept, "a::b" giving three, so joining them with ':' restores the line.
std::vector<std::string> split(const std::string& line, char separator) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t end = line.find(separator, start);
        fields.push_back(line.substr(start, end - start));
        if (end == std::string::npos)
            return fields;
        start = end + 1;
    }
}

}  // namespace

bool isPasswordHash(const std::string& text) {
    const char prefix[] = "$6$";
    if (text.compare(0, strlen(prefix), prefix) != 0)
        return false;
    size_t at = strlen(prefix);
    const char rounds[] = "rounds=";
    if (text.compare(at, strlen(rounds), rounds) == 0) {
        size_t end = at + strlen(rounds);
        while (end < text.size() && text[end] >= '0' && text[end] <= '9')
            ++end;
        if (end == at + strlen(rounds) || end >= text.size() || text[end] != '$')
            return false;
        at = end + 1;
    }
    const size_t salt = cryptRun(text, at);
    if (salt > kMaxSaltLength || at + salt >= text.size() || text[at + salt] != '$')
        return false;
    at += salt + 1;
    // The second test rejects anything after the hash, such as a newline.
    return cryptRun(text, at) == kHashLength && at + kHashLength == text.size();
}

int setShadowPassword(std::string& shadow, const std::string& userName, const std::string& hash,
                      const std::string& day) {
    // An empty name would match every line starting with ':'.
    if (userName.empty())
        return 0;
    std::string result;
    int matched = 0;
    size_t start = 0;
    while (start < shadow.size()) {
        size_t end = shadow.find('\n', start);
        const bool lastLine = end == std::string::npos;
        if (lastLine)
            end = shadow.size();
        std::string line = shadow.substr(start, end - start);
        const size_t colon = line.find(':');
        // Comparing lengths first keeps "bob" from matching "bobby:"; a line without a colon never
        // matches.
        if (colon == userName.size() && line.compare(0, colon, userName) == 0) {
            std::vector<std::string> fields = split(line, ':');
            // "bob:x" grows to three fields, so the day has a place.
            if (fields.size() < 3)
                fields.resize(3);
            fields[1] = hash;
            fields[2] = day;
            line = fields[0];
            for (size_t i = 1; i < fields.size(); ++i)
                line += ":" + fields[i];
            ++matched;
        }
        result += line;
        // A text without a final newline stays without one.
        if (!lastLine)
            result += '\n';
        start = end + 1;
    }
    shadow = result;
    return matched;
}
