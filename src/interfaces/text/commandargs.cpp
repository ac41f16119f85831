/*
 * Reads a command's argument text for its handler. The constructor keeps the text as received and
 * a trimmed copy: word and key searches use the first, whole comparison, split and without the
 * second. Numbers pass through value and then readWhole or readDecimal, which tell a missing value
 * from a malformed one.
 */
#include "interfaces/text/commandargs.h"

#include <algorithm>
#include <cmath>

#include "interfaces/text/apicommand.h"
#include "interfaces/text/argumentwords.h"

namespace {

bool hasControlCharacter(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        // Where char is signed, bytes from 0x80 up would be negative and count as control
        // characters without this cast.
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7f;
    });
}

}  // namespace

CommandArgs::CommandArgs(const std::string& text) : received(text), trim(TrimWhitespace(text)) {}

bool CommandArgs::has(const char* word) const {
    return received.find(word) != std::string::npos;
}

bool CommandArgs::is(const char* word) const {
    return trim == word;
}

int CommandArgs::firstOf(std::initializer_list<const char*> words) const {
    return FindFirstWord(received, words);
}

std::string CommandArgs::value(const char* key) const {
    return GetKeyValue(received, key);
}

CommandArgs::Number CommandArgs::whole(const char* key, int& number) const {
    return readWhole(value(key), number);
}

CommandArgs::Number CommandArgs::decimal(const char* key, float& number) const {
    return readDecimal(value(key), number);
}

CommandArgs::Number CommandArgs::readWhole(const std::string& text, int& number) {
    if (text.empty())
        return Number::Missing;
    if (hasControlCharacter(text) || !func_isInt(text, number))
        return Number::Invalid;
    return Number::Valid;
}

CommandArgs::Number CommandArgs::readDecimal(const std::string& text, float& number) {
    if (text.empty())
        return Number::Missing;
    float read = 0;
    if (hasControlCharacter(text) || !func_isFloat(text, read))
        return Number::Invalid;
    // NaN and infinities are handed over too, so a caller must check the result before using the
    // number.
    number = read;
    return std::isfinite(read) ? Number::Valid : Number::NotFinite;
}

void CommandArgs::split(std::string& head, std::string& rest) const {
    const size_t blank = trim.find(' ');
    head = trim.substr(0, blank);
    rest = blank == std::string::npos ? "" : TrimWhitespace(trim.substr(blank));
}

CommandArgs CommandArgs::without(const char* key) const {
    const size_t start = trim.find(key);
    if (start == std::string::npos)
        return *this;
    // Without "gain:", "in1 gain:5 on" becomes "in1 " plus " on": both inner blanks stay, since
    // only the ends are trimmed.
    const size_t end = trim.find(' ', start);
    std::string rest = trim.substr(0, start);
    if (end != std::string::npos)
        rest += trim.substr(end);
    return CommandArgs(rest);
}
