/*
 * Turns pieces of command text into trimmed words, numbers and key values for the command methods;
 * func_isInt and func_isFloat wrap the shared number readers and log text that fails.
 */
#include "interfaces/text/apicommand.h"

#include <cctype>
#include <climits>

#include "foundation/logging.h"
#include "foundation/printabletext.h"
#include "foundation/textnumber.h"

std::string TrimWhitespace(const std::string& text) {
    size_t first = 0;
    size_t last = text.size();
    // The cast matters: isspace is undefined for a negative char.
    while (first < last && isspace(static_cast<unsigned char>(text[first])))
        ++first;
    while (last > first && isspace(static_cast<unsigned char>(text[last - 1])))
        --last;
    return text.substr(first, last - first);
}

// -1 means a non-digit, a sign included, or a number above INT_MAX. Empty text gives 0, so callers
// must check the range.
int ParseDecimal(const std::string& text) {
    long long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
        // Too big for an int: refused rather than wrapped into some other number.
        if (value > INT_MAX)
            return -1;
    }
    return static_cast<int>(value);
}

// With key "a=", the text "a=1 b=2" gives "1"; a missing key and an empty value both give an empty
// string.
std::string GetKeyValue(const std::string& text, const std::string& key) {
    const size_t found = text.find(key);
    if (found == std::string::npos)
        return "";
    const size_t start = found + key.size();
    const size_t end = text.find(' ', start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

bool func_isInt(const std::string& text, int& value) {
    if (parseLeadingInt(text, value))
        return true;
    LOG_DEBUG("Invalid argument: %s", LogExcerpt(text).c_str());
    return false;
}

bool func_isFloat(const std::string& text, float& value) {
    if (parseTypedDecimal(text, value)) {
        LOG_DEBUG("get val: %f", value);
        return true;
    }
    LOG_DEBUG("Invalid argument: %s", LogExcerpt(text).c_str());
    return false;
}
