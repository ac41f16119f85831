/*
 * Checks how text is quoted for a shell command line and how a command is run. Quoted words are
 * first compared with fixed expectations, then sent through a real shell and read back; last, a
 * command looks at its own descriptors.
 */
#include "foundation/shellcommand.h"

#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "foundation/tools.h"

namespace {

// A quote inside the text closes the word, adds an escaped quote and opens the word again, so it's
// becomes 'it'\''s'. The text ends at a zero byte: the five bytes of the last case give 'ab'.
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
    // Three of the texts would create this file if the shell ran them, so it must not exist
    // beforehand either.
    EXPECT_NE(0, access("/tmp/quoted", F_OK));
}

TEST(ShellCommand, TheCommandHoldsOnlyTheStandardDescriptors) {
    // Both ends of a pipe without close-on-exec, as a library's may be for a moment.
    int ends[2];
    ASSERT_EQ(0, pipe(ends));
    // The checks are joined by &&, so a single inherited pipe end makes the exit status non-zero.
    const std::string held = "[ ! -e /proc/self/fd/" + std::to_string(ends[0]) +
                             " ] && [ ! -e /proc/self/fd/" + std::to_string(ends[1]) + " ]";
    const std::string standard = "[ -e /proc/self/fd/0 ] && [ -e /proc/self/fd/2 ]";
    EXPECT_EQ(0, runShellCommand(held + " && " + standard));
    std::string output;
    EXPECT_EQ(0, runShellCommand(held + " && " + standard + " && echo out", output));
    EXPECT_EQ("out\n", output);
    close(ends[0]);
    close(ends[1]);
}

}  // namespace
