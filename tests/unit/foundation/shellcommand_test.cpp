#include "foundation/shellcommand.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include "foundation/tools.h"

namespace {

TEST(ShellQuote, MakesOneSingleQuotedWord) {
    struct Case {
        std::string text, word;
    } cases[] = {
        {"", "''"},
        {"bob", "'bob'"},
        {"it's", "'it'\\''s'"},
        {"''", "''\\'''\\'''"},
        {"a b; rm -rf /", "'a b; rm -rf /'"},
        {std::string("ab\0cd", 5), "'ab'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.word, shellQuote(c.text)) << c.text;
}

TEST(ShellQuote, TheShellGetsTheTextBackUnchanged) {
    const std::string texts[] = {
        "plain",
        "it's",
        "'",
        "a b\tc\nd",
        "x; touch /tmp/quoted",
        "$(touch /tmp/quoted)",
        "`touch /tmp/quoted`",
        "$HOME ${PATH} \\ \" * ? [a] ~ # & | < > !",
        "-n",
    };
    for (const auto& text : texts) {
        std::vector<std::string> lines;
        // The marker keeps a trailing line end of the text from being dropped.
        Tools::myexec("printf '%s|' " + shellQuote(text), lines);
        std::string joined;
        for (size_t i = 0; i < lines.size(); ++i)
            joined += (i ? "\n" : "") + lines[i];
        EXPECT_EQ(text + "|", joined);
    }
    EXPECT_NE(0, access("/tmp/quoted", F_OK));
}

}  // namespace
