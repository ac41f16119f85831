/*
 * Covers the Tools functions that run shell commands or report on the system: output collection,
 * UUIDs, the OS version, the sshd script and user deletion. Some tests check real command output,
 * others use CallLog to see which program was called with which arguments. PATH and
 * /etc/os-release are shared by the whole process or system, so the tests that change them put
 * them back.
 */
#include "foundation/tools.h"

#include <unistd.h>

#include <cstdlib>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "boardfiles.h"
#include "foundation/constants.h"
#include "logcapture.h"

namespace {

using Lines = std::vector<std::string>;

TEST(ToolsShell, CollectsOutputLines) {
    // Blank lines count, a missing final line end does not matter, and stderr is not collected.
    // Lines over 127 characters arrive in pieces: 300 = 127 + 127 + 46.
    struct Case {
        std::string command;
        Lines lines;
    } cases[] = {
        {"true", {}},
        {"printf 'a\\n\\nb\\n'", {"a", "", "b"}},
        {"printf 'no line end'", {"no line end"}},
        {"printf '%300s\\n' '' | tr ' ' x",
         {std::string(127, 'x'), std::string(127, 'x'), std::string(46, 'x')}},
        {"echo out; echo err >&2", {"out"}},
    };
    for (const auto& c : cases) {
        // The stale entry shows that myexec replaces the vector's content instead of appending to
        // it.
        Lines lines{"left over"};
        EXPECT_EQ(static_cast<int>(c.lines.size()), Tools::myexec(c.command, lines)) << c.command;
        EXPECT_EQ(c.lines, lines) << c.command;
    }
}

TEST(ToolsShell, DrawsAFreshUuidOrTheFallbackToken) {
    const std::string first = Tools::GetUuid();
    EXPECT_TRUE(std::regex_match(first, std::regex("[0-9a-f]{32}"))) << first;
    EXPECT_NE(first, Tools::GetUuid());

    // Without the tools on PATH the pipeline prints nothing.
    const std::string path = getenv("PATH");
    setenv("PATH", "/nonexistent", 1);
    const std::string fallback = Tools::GetUuid();
    // Restored before the checks, since later commands in this process need PATH too.
    setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(kUuidFallback, fallback);
    EXPECT_TRUE(std::regex_match(fallback, std::regex("[0-9]{8}"))) << fallback;
}

TEST(ToolsShell, ReadsTheOsVersion) {
    EXPECT_EQ("V1_0.0.9", Tools::GetOsVersion());
    KeepFile keep("/etc/os-release");
    // The first line starting with VERSION= wins and its value ends at the first dash, so the
    // quoted case keeps its opening quote. VERSION_ID= does not count, and the spelling "unkown"
    // is what callers get.
    struct Case {
        const char* content;
        const char* version;
    } cases[] = {
        {"NAME=x\nVERSION=1.1.5-rc2\n", "1.1.5"},
        {"VERSION=2.0\nVERSION=3.0\n", "2.0"},
        {"VERSION=\"4.1-b\"\n", "\"4.1"},
        {"VERSION_ID=5\nNAME=x\n", "unkown"},
        {"", "unkown"},
    };
    for (const auto& c : cases) {
        writeFile("/etc/os-release", c.content);
        EXPECT_EQ(c.version, Tools::GetOsVersion()) << c.content;
    }
}

TEST(ToolsShell, RunsTheSshdScript) {
    CallLog log;
    EXPECT_EQ(0, Tools::RestartSshd());
    EXPECT_EQ(0, Tools::StopSshd());
    EXPECT_EQ(
        (std::vector<Lines>{{"/etc/init.d/S50sshd", "restart"}, {"/etc/init.d/S50sshd", "stop"}}),
        log.calls());
}

TEST(ToolsShell, DeletesExactlyTheNamedUser) {
    // Quotes, separators, substitutions, a line break and the empty name must each reach deluser
    // as one unchanged argument.
    const std::string names[] = {
        "bob",
        "it's",
        "a b",
        "x; touch /tmp/deluser-ran",
        "$(touch /tmp/deluser-ran)",
        "`touch /tmp/deluser-ran`",
        "'; touch /tmp/deluser-ran; '",
        "a\nb",
        "",
    };
    for (const auto& name : names) {
        // A new log per name, so exactly one call is expected each time.
        CallLog calls;
        Tools::DeleteUser(name);
        EXPECT_EQ((std::vector<Lines>{{"deluser", name}}), calls.calls()) << name;
    }
    // Four of the names would create this file if the shell ran their text.
    EXPECT_NE(0, access("/tmp/deluser-ran", F_OK));

    LogCapture log;
    Tools::DeleteUser("it's");
    // A quote inside the name closes the quoted string, adds an escaped quote and opens it again.
    EXPECT_TRUE(log.has("debug", "deleteUserCmd: deluser 'it'\\''s'"));
}

}  // namespace
