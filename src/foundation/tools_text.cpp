/*
 * Checks and converts short texts and integers without keeping any state, so the functions can be
 * called in any order. The validators walk the text character by character and reject it at the
 * first one that breaks the format. They give only a verdict, so a caller that needs trimmed or
 * normalised text has to produce it itself.
 */
#include "foundation/tools.h"

#include <cctype>

#include "foundation/constants.h"

namespace {

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool isDecimalDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

bool Tools::IsValidMac(const std::string& text) {
    if (text.size() != 17)
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        // Indexes 2, 5, 8, 11 and 14 hold the colons; with the length of 17 this leaves six pairs
        // of hex digits.
        const bool separator = i % 3 == 2;
        if (separator ? text[i] != ':' : !isHexDigit(text[i]))
            return false;
    }
    return true;
}

bool Tools::IsValidSerialNumber(const std::string& text) {
    if (text.empty() || text.size() > static_cast<size_t>(kSerialLength))
        return false;
    for (const char c : text) {
        // Bytes from 0x80 up fail either way: they are negative where char is signed and above
        // 0x7e where it is not.
        if (c < 0x20 || c > 0x7e)
            return false;
    }
    return true;
}

bool Tools::IsValidIp(const std::string& text) {
    // Only blanks are trimmed: a tab or a line end makes the text invalid.
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return false;
    const size_t end = text.find_last_not_of(' ') + 1;

    size_t pos = first;
    for (int part = 1;; ++part) {
        const size_t start = pos;
        unsigned value = 0;
        while (pos < end && isDecimalDigit(text[pos])) {
            // The value stops growing once it is past 255, so a long run of digits cannot overflow
            // it and wrap back into range.
            if (value <= 255)
                value = value * 10 + static_cast<unsigned>(text[pos] - '0');
            ++pos;
        }
        // One or more digits, at most 255, no leading zero but in 0 itself (0 and 000 pass).
        if (pos == start || value > 255 || (text[start] == '0' && value != 0))
            return false;
        // "1.2.3" ends in part 3 and fails here; "1.2.3.4." still has a character after part 4 and
        // fails below.
        if (pos == end)
            return part == 4;
        if (part == 4 || text[pos] != '.')
            return false;
        ++pos;
    }
}

std::string Tools::ToLower(const std::string& text) {
    std::string lower = text;
    for (char& c : lower)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return lower;
}

std::vector<std::string> Tools::SplitString(const std::string& text, char delimiter) {
    // As successive getline calls give them: a delimiter at the very end adds no empty piece.
    std::vector<std::string> pieces;
    size_t pos = 0;
    // With ',' the text "a,,b," gives "a", "" and "b"; an empty text gives no pieces.
    while (pos < text.size()) {
        const size_t next = text.find(delimiter, pos);
        if (next == std::string::npos) {
            pieces.push_back(text.substr(pos));
            break;
        }
        pieces.push_back(text.substr(pos, next - pos));
        pos = next + 1;
    }
    return pieces;
}

// Clearing the lowest bit rounds towards minus infinity: 7 gives 6 and -3 gives -4.
int Tools::RoundDownToEven(int n) {
    return n & ~1;
}

int Tools::RoundUpToOdd(int n) {
    return n | 1;
}
