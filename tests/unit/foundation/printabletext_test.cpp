/*
 * Compares excerpts with their exact text, control bytes being shown as \x and two hex digits.
 */
#include "foundation/printabletext.h"

#include <string>

#include <gtest/gtest.h>

namespace {

TEST(LogExcerpt, KeepsAShortTextAndCutsALongOneToItsStartAndLength) {
    struct Case {
        std::string text;
        std::string shown;
    } cases[] = {
        {"admin", "admin"},
        {"a\r\nb\x7f", "a\\x0d\\x0ab\\x7f"},
        {std::string(128, 'x'), std::string(128, 'x')},
        {std::string(129, 'x'), std::string(128, 'x') + "... (129 bytes)"},
        {std::string(127, 'x') + "\n" + std::string(10000, 'y'),
         std::string(127, 'x') + "\\x0a... (10128 bytes)"},
    };
    // The limit of 128 counts the text's own bytes, not the characters shown: 127 x and a line end
    // fill it, although the line end is shown as four.
    for (const Case& c : cases)
        EXPECT_EQ(c.shown, LogExcerpt(c.text)) << c.text.size();
}

}  // namespace
