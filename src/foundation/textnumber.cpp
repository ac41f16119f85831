/*
 * Reads integers and decimals out of text and holds them against bounds. The read functions tell a
 * text without a number from a number out of range; the parse functions reduce that to true or
 * false. Both integer readers end in checked(), which stores the value only after the range test.
 * The decimal readers rest on strtof.
 */
#include "foundation/textnumber.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>

namespace {

NumberRead checked(long long number, long long low, long long high, long long& value) {
    if (number < low || number > high)
        return NumberRead::OutOfRange;
    value = number;
    return NumberRead::Ok;
}

// The reader comes in as a function pointer, so both integer rules share this code. The int bounds
// passed to it make the cast below lossless.
template <class Int>
bool parseInt(NumberRead (*read)(const std::string&, long long, long long, long long&),
              const std::string& text, Int& value) {
    long long number = 0;
    if (read(text, INT_MIN, INT_MAX, number) != NumberRead::Ok)
        return false;
    value = static_cast<Int>(number);
    return true;
}

}  // namespace

NumberRead readWholeInt(const std::string& text, long long low, long long high, long long& value) {
    size_t at = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+'))
        at = 1;
    // An empty text or a lone sign has no digits.
    if (at == text.size())
        return NumberRead::NotANumber;
    // Accumulated as a negative number, which reaches LLONG_MIN as well.
    long long number = 0;
    // Only noted, so that the remaining characters are still checked: twenty nines followed by "x"
    // are NotANumber, not OutOfRange.
    bool overflow = false;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (c < '0' || c > '9')
            return NumberRead::NotANumber;
        const int digit = c - '0';
        // Tests whether number * 10 - digit would pass LLONG_MIN, without computing it. With
        // number at -922337203685477580, digit 8 gives a limit of -922337203685477580 and is
        // accepted, landing exactly on LLONG_MIN; digit 9 gives -922337203685477579 and overflows.
        if (number < (LLONG_MIN + digit) / 10)
            overflow = true;
        else
            number = number * 10 - digit;
    }
    // Without a minus sign LLONG_MIN stands for 9223372036854775808, one more than LLONG_MAX, and
    // negating it below would overflow.
    if (overflow || (!negative && number == LLONG_MIN))
        return NumberRead::OutOfRange;
    return checked(negative ? number : -number, low, high, value);
}

NumberRead readLeadingInt(const std::string& text, long long low, long long high,
                          long long& value) {
    const char* start = text.c_str();
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would be
    // taken for this call's.
    errno = 0;
    const long long number = strtoll(start, &end, 10);
    if (end == start)
        return NumberRead::NotANumber;
    if (errno == ERANGE)
        return NumberRead::OutOfRange;
    return checked(number, low, high, value);
}

NumberRead readDecimal(const std::string& text, float low, float high, float& value) {
    const char* start = text.c_str();
    char* end = nullptr;
    // Too small a number reads as (nearly) zero, which it is; too large a one as an infinity.
    const float number = strtof(start, &end);
    if (end == start || std::isnan(number))
        return NumberRead::NotANumber;
    // "1e50" arrives here as an infinity and is refused even if the bounds are wide.
    if (!std::isfinite(number) || !inRange(number, low, high))
        return NumberRead::OutOfRange;
    value = number;
    return NumberRead::Ok;
}

bool parseWholeInt(const std::string& text, int& value) {
    return parseInt(readWholeInt, text, value);
}

bool parseLeadingInt(const std::string& text, int& value) {
    return parseInt(readLeadingInt, text, value);
}

bool parseDecimal(const std::string& text, float& value) {
    return readDecimal(text, -FLT_MAX, FLT_MAX, value) == NumberRead::Ok;
}

bool parseTypedDecimal(const std::string& text, float& value) {
    const char* start = text.c_str();
    char* end = nullptr;
    errno = 0;
    const float number = strtof(start, &end);
    // ERANGE also covers numbers too small for a float: "1e-50" is refused here, while
    // parseDecimal takes it as zero. A typed "inf" sets no error and passes.
    if (end == start || errno == ERANGE)
        return false;
    value = number;
    return true;
}
