#include "interfaces/web/logmask.h"

#include <cctype>

#include "foundation/printabletext.h"

namespace {

constexpr const char* kMask = "\"***\"";
constexpr const char* kSecretKeys[] = {"password", "old_password", "token"};
// A decoded key longer than this is no secret key: decoding stops there.
constexpr size_t kKeyChars = 13;

bool isWordChar(char c) {
    return isalnum(static_cast<unsigned char>(c)) || c == '_';
}

bool isSecretKey(const std::string& lowered) {
    for (const char* key : kSecretKeys)
        if (lowered == key)
            return true;
    return false;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// The character a backslash escape at `at` (the backslash) stands for as far as key names
// go, and how many characters the escape takes.
char unescape(const std::string& text, size_t at, size_t& length) {
    length = 2;
    if (at + 1 >= text.size()) {
        length = 1;
        return '\\';
    }
    const char kind = text[at + 1];
    if (kind != 'u')
        return kind;
    int code = 0;
    for (size_t i = at + 2; i < at + 6; ++i) {
        const int digit = i < text.size() ? hexValue(text[i]) : -1;
        if (digit < 0)
            return '?';
        code = code * 16 + digit;
    }
    length = 6;
    return code < 0x80 ? static_cast<char>(code) : '?';
}

// The end (past its closing quote, or the text's end when unterminated) of the string
// literal whose opening quote is at `open`; `decoded` gets its first characters, escapes
// undone and in lower case.
size_t stringEnd(const std::string& text, size_t open, std::string& decoded) {
    decoded.clear();
    size_t i = open + 1;
    while (i < text.size() && text[i] != '"') {
        size_t length = 1;
        const char c = text[i] == '\\' ? unescape(text, i, length) : text[i];
        if (decoded.size() <= kKeyChars)
            decoded += static_cast<char>(tolower(static_cast<unsigned char>(c)));
        i += length;
    }
    return i < text.size() ? i + 1 : i;
}

size_t skipBlanks(const std::string& text, size_t i) {
    while (i < text.size() && isspace(static_cast<unsigned char>(text[i])))
        ++i;
    return i;
}

// The end of the value that starts at `start`: a string, a bracketed object or array
// (strings inside skipped), or anything else up to the next ',', '}', ']' or line end.
size_t valueEnd(const std::string& text, size_t start) {
    std::string ignored;
    if (start >= text.size())
        return start;
    if (text[start] == '"')
        return stringEnd(text, start, ignored);
    if (text[start] == '{' || text[start] == '[') {
        size_t depth = 0;
        size_t i = start;
        while (i < text.size()) {
            const char c = text[i];
            if (c == '"') {
                i = stringEnd(text, i, ignored);
                continue;
            }
            if (c == '{' || c == '[')
                ++depth;
            else if ((c == '}' || c == ']') && --depth == 0)
                return i + 1;
            ++i;
        }
        return i;
    }
    const size_t end = text.find_first_of(",}]\r\n", start);
    return end == std::string::npos ? text.size() : end;
}

}  // namespace

std::string maskSecrets(const std::string& text) {
    std::string masked;
    masked.reserve(text.size());
    size_t copied = 0;
    size_t i = 0;
    std::string key;
    while (i < text.size()) {
        size_t keyEnd;
        if (text[i] == '"') {
            keyEnd = stringEnd(text, i, key);
        } else if (isWordChar(text[i])) {
            keyEnd = i;
            while (keyEnd < text.size() && isWordChar(text[keyEnd]))
                ++keyEnd;
            key.clear();
            for (size_t k = i; k < keyEnd && key.size() <= kKeyChars; ++k)
                key += static_cast<char>(tolower(static_cast<unsigned char>(text[k])));
        } else {
            ++i;
            continue;
        }
        const size_t separator = skipBlanks(text, keyEnd);
        if (separator < text.size() && (text[separator] == ':' || text[separator] == '=') &&
            isSecretKey(key)) {
            const size_t start = skipBlanks(text, separator + 1);
            masked.append(text, copied, start - copied);
            masked += kMask;
            copied = i = valueEnd(text, start);
        } else {
            i = keyEnd;
        }
    }
    masked.append(text, copied, std::string::npos);
    return masked;
}

std::string loggedText(const std::string& text) {
    return LogExcerpt(maskSecrets(text));
}
