/*
 * Pins down the helpers that take text commands apart, with plain calls and no hub or connection.
 * They differ in strictness: ParseDecimal takes nothing but digits, while func_isInt and
 * func_isFloat skip leading blanks and ignore what follows the number.
 */
#include <climits>
#include <string>

#include <gtest/gtest.h>

#include "interfaces/text/apicommand.h"

namespace {

// A refusal is -1, which cannot be mistaken for a value because signs are refused. Empty text
// reads as 0, so a caller that needs a number must check for it separately.
TEST(ParseDecimal, DigitsOnlyAndWithinInt) {
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"", 0},
        {"0", 0},
        {"0023", 23},
        {"2147483647", INT_MAX},
        {"12a", -1},
        {"-5", -1},
        {"+5", -1},
        {" 5", -1},
        {"5 ", -1},
        {"2147483648", -1},
        {"99999999999999999999", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.value, ParseDecimal(c.text)) << '"' << c.text << '"';
}

TEST(TrimWhitespace, StripsEveryIsspaceCharacterAtBothEnds) {
    EXPECT_EQ("a b", TrimWhitespace(" \t\n\v\f\ra b\r\n"));
    EXPECT_EQ("", TrimWhitespace(" \r\n"));
    EXPECT_EQ("", TrimWhitespace(""));
    EXPECT_EQ("x", TrimWhitespace("x"));
}

TEST(GetKeyValue, TextAfterTheFirstKeyUpToABlank) {
    EXPECT_EQ("100", GetKeyValue("hpbf100 lpbf", "hpbf"));
    EXPECT_EQ("", GetKeyValue("hpbf100 lpbf", "eq"));
    // A key with nothing after it gives the same empty text as a missing key.
    EXPECT_EQ("", GetKeyValue("hpbf100 lpbf", "lpbf"));
    EXPECT_EQ("1,2", GetKeyValue(" g1,2 g3", "g"));
    // Only a space ends the value; a tab stays in it.
    EXPECT_EQ("x\ty", GetKeyValue("kx\ty z", "k"));
}

TEST(FuncIsInt, StandardConversion) {
    const struct {
        const char* text;
        bool ok;
        int value;
    } cases[] = {
        {"42", true, 42},  {"  -7dB", true, -7}, {"+3", true, 3},
        {"abc", false, 0}, {"", false, 0},       {"99999999999", false, 0},
    };
    for (const auto& c : cases) {
        // Set anew for each row, since a refused text is expected to leave 0 here.
        int value = 0;
        EXPECT_EQ(c.ok, func_isInt(c.text, value)) << c.text;
        EXPECT_EQ(c.value, value) << c.text;
    }
}

TEST(FuncIsFloat, StandardConversion) {
    float value = 0;
    EXPECT_TRUE(func_isFloat(" -10.5x", value));
    EXPECT_FLOAT_EQ(-10.5f, value);
    EXPECT_FALSE(func_isFloat("dB", value));
    // Well formed, but beyond the largest float, about 3.4e38.
    EXPECT_FALSE(func_isFloat("1e99", value));
}

// A backspace removes the character before it, or nothing at the start of the line. Just one "\n",
// "\r" or "\r\n" is cut from the end, so "ab\r\r\n" keeps its first "\r".
TEST(EditLine, BackspacesThenOneLineEnd) {
    const struct {
        std::string typed;
        std::string line;
    } cases[] = {
        {"PWX\bSTA\n", "PWSTA"}, {"\b\bab\n", "ab"},   {"ab\r\n", "ab"}, {"ab\r", "ab"},
        {"ab\n\n", "ab\n"},      {"ab\r\r\n", "ab\r"}, {"a\n\b\n", "a"}, {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.line, EditLine(c.typed.data(), c.typed.size())) << c.typed;
}

}  // namespace
