// The number rules, one table of texts per rule.
#include "foundation/textnumber.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

namespace {

// kNaN stands for a text that the rule in question does not read as a number, which is wider than
// a floating point NaN: "12 " counts as kNaN for the whole rule.
constexpr NumberRead kOk = NumberRead::Ok;
constexpr NumberRead kNaN = NumberRead::NotANumber;
constexpr NumberRead kRange = NumberRead::OutOfRange;

// One text with the verdict of both rules. A single value is enough because the rules agree on the
// number whenever both read it; where a verdict is not kOk, value is ignored.
struct IntCase {
    std::string text;
    NumberRead whole;
    NumberRead leading;
    long long value;  // what a rule that reads it gives
};

// The whole rule takes a text entirely or not at all. The leading rule skips blanks and stops at
// the first character that does not fit, so "2.5" gives 2. Both need the sign directly before a
// digit, which is why "- 5" fails under either.
TEST(TextNumber, WholeAndLeadingIntegers) {
    const IntCase cases[] = {
        {"12", kOk, kOk, 12},
        {"-5", kOk, kOk, -5},
        {"+7", kOk, kOk, 7},
        {"0", kOk, kOk, 0},
        {"007", kOk, kOk, 7},
        // Blanks before, and anything after, are the leading rule's alone.
        {" 12", kNaN, kOk, 12},
        {"\t-3", kNaN, kOk, -3},
        {"12 ", kNaN, kOk, 12},
        {"2.5", kNaN, kOk, 2},
        {"15 ms", kNaN, kOk, 15},
        {"22abc", kNaN, kOk, 22},
        // No number at all.
        {"", kNaN, kNaN, 0},
        {" ", kNaN, kNaN, 0},
        {"-", kNaN, kNaN, 0},
        {"+", kNaN, kNaN, 0},
        {"abc", kNaN, kNaN, 0},
        {"- 5", kNaN, kNaN, 0},
        {"nan", kNaN, kNaN, 0},
        {"inf", kNaN, kNaN, 0},
        {".5", kNaN, kNaN, 0},
        // Beyond what any integer holds, and the edges of what one does.
        {"99999999999999999999", kRange, kRange, 0},
        {"-99999999999999999999", kRange, kRange, 0},
        {"9223372036854775807", kOk, kOk, LLONG_MAX},
        {"-9223372036854775808", kOk, kOk, LLONG_MIN},
        {"9223372036854775808", kRange, kRange, 0},
    };
    for (const IntCase& c : cases) {
        SCOPED_TRACE("\"" + c.text + "\"");
        // No row has 42 as its value, so finding it afterwards proves that a refused read left the
        // output alone. Callers can therefore preset a default.
        long long whole = 42;
        EXPECT_EQ(c.whole, readWholeInt(c.text, LLONG_MIN, LLONG_MAX, whole));
        EXPECT_EQ(c.whole == kOk ? c.value : 42, whole);
        long long leading = 42;
        EXPECT_EQ(c.leading, readLeadingInt(c.text, LLONG_MIN, LLONG_MAX, leading));
        EXPECT_EQ(c.leading == kOk ? c.value : 42, leading);
    }
}

// Both bounds belong to the range: 1 and 65535 pass, 0 and 65536 are OutOfRange. The parse
// functions apply the limits of int and answer only yes or no, so 2147483648, one above INT_MAX,
// is refused just like a text without a number.
TEST(TextNumber, RangesAndTheIntConveniences) {
    const struct {
        std::string text;
        long long low, high;
        NumberRead read;
    } ranges[] = {
        {"1", 1, 65535, kOk},        {"65535", 1, 65535, kOk}, {"0", 1, 65535, kRange},
        {"65536", 1, 65535, kRange}, {"-1", 0, 60, kRange},
    };
    for (const auto& c : ranges) {
        long long value = 0;
        EXPECT_EQ(c.read, readLeadingInt(c.text, c.low, c.high, value)) << c.text;
        EXPECT_EQ(c.read, readWholeInt(c.text, c.low, c.high, value)) << c.text;
    }

    const struct {
        std::string text;
        bool whole, leading;
        int value;
    } ints[] = {
        {"2147483647", true, true, INT_MAX},
        {"-2147483648", true, true, INT_MIN},
        {"2147483648", false, false, 0},
        {" 5", false, true, 5},
        {"5x", false, true, 5},
    };
    for (const auto& c : ints) {
        int whole = 42;
        int leading = 42;
        EXPECT_EQ(c.whole, parseWholeInt(c.text, whole)) << c.text;
        EXPECT_EQ(c.whole ? c.value : 42, whole) << c.text;
        EXPECT_EQ(c.leading, parseLeadingInt(c.text, leading)) << c.text;
        EXPECT_EQ(c.leading ? c.value : 42, leading) << c.text;
    }
}

// Decimals follow the leading rule, so "  5.5 ms" gives 5.5. Infinity is a number outside the
// finite float limits and thus kRange, as is 1e39, since a float ends near 3.4e38. The typed rule
// differs at both ends: it takes "inf" and "nan" but refuses 1e39 and also 1e-50, which
// readDecimal gives as 0.
TEST(TextNumber, Decimals) {
    // typed: what parseTypedDecimal takes, a person's NaN and infinities among them, but no
    // number beyond what a float holds.
    const struct {
        std::string text;
        NumberRead read;
        float value;
        bool typed;
    } cases[] = {
        {"-12.5", kOk, -12.5f, true},
        {"+3", kOk, 3.0f, true},
        {"  5.5 ms", kOk, 5.5f, true},
        {"1e2", kOk, 100.0f, true},
        {"-60.000000", kOk, -60.0f, true},
        {".25", kOk, 0.25f, true},
        // Too small a number is (nearly) zero, which it is.
        {"1e-50", kOk, 0.0f, false},
        {"", kNaN, 0, false},
        {" ", kNaN, 0, false},
        {"abc", kNaN, 0, false},
        {"-", kNaN, 0, false},
        {"nan", kNaN, 0, true},
        {"-NaN", kNaN, 0, true},
        {"inf", kRange, 0, true},
        {"-infinity", kRange, 0, true},
        {"1e39", kRange, 0, false},
        {"-1e39", kRange, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("\"" + c.text + "\"");
        float value = 42;
        EXPECT_EQ(c.read, readDecimal(c.text, -FLT_MAX, FLT_MAX, value));
        EXPECT_FLOAT_EQ(c.read == kOk ? c.value : 42.0f, value);
        float parsed = 42;
        // parseDecimal must succeed exactly where readDecimal does with the full finite float
        // range.
        EXPECT_EQ(c.read == kOk, parseDecimal(c.text, parsed));
        float typed = 42;
        EXPECT_EQ(c.typed, parseTypedDecimal(c.text, typed));
        // A refused text must leave 42 in place. For an accepted NaN or infinity only the verdict
        // is checked, as the table holds no value for those.
        if (!c.typed) {
            EXPECT_FLOAT_EQ(42.0f, typed);
        } else if (c.read == kOk) {
            EXPECT_FLOAT_EQ(c.value, typed);
        }
    }

    float value = 0;
    // The upper bound itself, 10, is still inside, while 10.5 and -60.1 lie just beyond either
    // end.
    EXPECT_EQ(kOk, readDecimal("10", -60.0f, 10.0f, value));
    EXPECT_EQ(kRange, readDecimal("10.5", -60.0f, 10.0f, value));
    EXPECT_EQ(kRange, readDecimal("-60.1", -60.0f, 10.0f, value));
    // NaN compares false with every bound, so a check written as "below low or above high" would
    // let it through.
    EXPECT_FALSE(inRange(NAN, -1e30, 1e30));
    EXPECT_FALSE(inRange(INFINITY, -1e30, 1e30));
}

}  // namespace
