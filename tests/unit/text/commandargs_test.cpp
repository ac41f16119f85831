/*
 * Checks how the text behind a command word is read: finding words, picking the value attached to
 * a key, turning it into a whole or decimal number, and cutting the text apart. Each case builds a
 * CommandArgs from a literal and compares what its queries return.
 */
#include "interfaces/text/commandargs.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {

using Number = CommandArgs::Number;

// Matching respects case. has() finds a word inside the text, while is() compares the whole
// trimmed text, so "stat" is not "sta". firstOf() returns a position in the given list.
TEST(CommandArgs, WordsKeysAndTheTrimmedText) {
    const CommandArgs args(" output2 eq band3 amp-6  \r");
    EXPECT_EQ(" output2 eq band3 amp-6  \r", args.text());
    EXPECT_EQ("output2 eq band3 amp-6", args.trimmed());
    EXPECT_TRUE(args.has("eq"));
    EXPECT_FALSE(args.has("EQ"));
    EXPECT_TRUE(CommandArgs(" sta ").is("sta"));
    EXPECT_FALSE(CommandArgs(" stat").is("sta"));
    // Tried in the order given, wherever each occurs.
    EXPECT_EQ(1, args.firstOf({"hpbf", "eq", "output"}));
    EXPECT_EQ(-1, args.firstOf({"hpbf", "lpbf"}));
    EXPECT_EQ("3", args.value("band"));
    // The "q" of "eq" does not count as the key "Q"; an absent key gives an empty value.
    EXPECT_EQ("", args.value("Q"));
}

TEST(CommandArgs, KeyedNumbers) {
    // The value must touch its key, so "gain 5" is Missing. Reading stops where the number ends:
    // for "-12.5dB" whole() takes -12 and decimal() takes -12.5. For 1e39 whole() stops at the "e"
    // and gives 1, while decimal() refuses it as too large for a float.
    const struct {
        const char* text;
        Number whole;
        int wholeValue;
        Number decimal;
        float decimalValue;
    } cases[] = {
        {" gain-12", Number::Valid, -12, Number::Valid, -12.0f},
        {" gain-12.5dB", Number::Valid, -12, Number::Valid, -12.5f},
        {" gain+3", Number::Valid, 3, Number::Valid, 3.0f},
        {" gain 5", Number::Missing, 0, Number::Missing, 0.0f},
        {" mute", Number::Missing, 0, Number::Missing, 0.0f},
        {" gainx", Number::Invalid, 0, Number::Invalid, 0.0f},
        {" gain99999999999", Number::Invalid, 0, Number::Valid, 99999999999.0f},
        // A number, but out of every range.
        {" gainnan", Number::Invalid, 0, Number::NotFinite, NAN},
        {" gain-inf", Number::Invalid, 0, Number::NotFinite, -INFINITY},
        {" gain1e39", Number::Valid, 1, Number::Invalid, 0.0f},
        // A control character anywhere in the value: it would be echoed to other connections.
        {" gain-3\rInputMute", Number::Invalid, 0, Number::Invalid, 0.0f},
        {" gain-3\x1b[2J", Number::Invalid, 0, Number::Invalid, 0.0f},
        {" gain-3\x7f", Number::Invalid, 0, Number::Invalid, 0.0f},
    };
    for (const auto& c : cases) {
        const CommandArgs args(c.text);
        int whole = 0;
        float decimal = 0;
        EXPECT_EQ(c.whole, args.whole("gain", whole)) << c.text;
        EXPECT_EQ(c.wholeValue, whole) << c.text;
        EXPECT_EQ(c.decimal, args.decimal("gain", decimal)) << c.text;
        // NaN is unequal even to itself, so it needs its own check.
        if (std::isnan(c.decimalValue))
            EXPECT_TRUE(std::isnan(decimal)) << c.text;
        else
            EXPECT_FLOAT_EQ(c.decimalValue, decimal) << c.text;
    }
}

TEST(CommandArgs, SplitAndWithout) {
    const struct {
        const char* text;
        const char* head;
        const char* rest;
    } splits[] = {
        {"2 -20", "2", "-20"},
        {" 2   1 ", "2", "1"},
        {" 2", "2", ""},
        {"", "", ""},
    };
    for (const auto& c : splits) {
        std::string head, rest;
        CommandArgs(c.text).split(head, rest);
        EXPECT_EQ(c.head, head) << c.text;
        EXPECT_EQ(c.rest, rest) << c.text;
    }
    // without() removes a key together with its value, wherever it stands; a key that is not there
    // leaves the text as it was.
    EXPECT_EQ("1", CommandArgs(" O3 I4 1").without("O").without("I").trimmed());
    EXPECT_EQ("1", CommandArgs(" I4 O3 1").without("O").without("I").trimmed());
    EXPECT_EQ("", CommandArgs(" O3 I4").without("O").without("I").trimmed());
    EXPECT_EQ("O3 1", CommandArgs(" O3 1").without("I").trimmed());
}

}  // namespace
