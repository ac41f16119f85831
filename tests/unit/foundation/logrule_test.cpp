// The rules of the log configuration: outputs, levels and a file's rotation.
#include "foundation/logrule.h"

#include <string>

#include <gtest/gtest.h>

namespace {

using Output = LogRule::Output;

// A rule line and what it must be parsed into. The archive names are compared only where maxSize
// is above 0.
struct RuleCase {
    std::string line;
    std::string category;
    spdlog::level::level_enum level;
    Output output;
    std::string path;
    uint64_t maxSize;
    unsigned maxArchives;
    std::string newestArchive;
    std::string thirdArchive;
};

// A unit without b counts in thousands and one with b in steps of 1024, in either case of letter:
// 10k is 10000 and 20kb is 20480. Blanks around the comma, the star and the tilde are optional,
// and a comma or semicolon inside the quotes belongs to the path. A rule without a size or a count
// gives 0 for it.
TEST(LogRule, ReadsTheOutputLevelAndRotation) {
    const RuleCase cases[] = {
        {R"(default.* "/var/log/a.log"; simple)", "default", spdlog::level::trace, Output::File,
         "/var/log/a.log", 0, 0, "", ""},
        {R"(default.INFO "/var/log/a.log", 1MB * 3 ~ "/var/log/a.log.#r"; simple)", "default",
         spdlog::level::info, Output::File, "/var/log/a.log", 1048576, 3, "/var/log/a.log.0",
         "/var/log/a.log.2"},
        // Without an archive path the archives are the file's path and their number.
        {R"(default.DEBUG  "/x/a.log" , 10k)", "default", spdlog::level::debug, Output::File,
         "/x/a.log", 10000, 0, "/x/a.log.0", "/x/a.log.2"},
        {R"(default.WARN "/x/a.log", 20kb*2~"/x/old-#2r.log")", "default", spdlog::level::warn,
         Output::File, "/x/a.log", 20480, 2, "/x/old-00.log", "/x/old-02.log"},
        {R"(*.ERROR "/x/a, b.log", 2m * 1 ~ "/x/#r;old"; simple)", "*", spdlog::level::err,
         Output::File, "/x/a, b.log", 2000000, 1, "/x/0;old", "/x/2;old"},
        {R"(default.FATAL "/x/a.log", 1GB)", "default", spdlog::level::critical, Output::File,
         "/x/a.log", 1073741824, 0, "/x/a.log.0", "/x/a.log.2"},
        {R"(default.INFO "/x/a.log", 2g)", "default", spdlog::level::info, Output::File, "/x/a.log",
         2000000000, 0, "/x/a.log.0", "/x/a.log.2"},
        {"default.ERROR >stderr", "default", spdlog::level::err, Output::Stderr, "", 0, 0, "", ""},
        {"default.* >stdout; simple", "default", spdlog::level::trace, Output::Stdout, "", 0, 0, "",
         ""},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.line);
        const auto rule = parseLogRule(c.line);
        // Ends the test at the first line that is refused, since the rule is dereferenced below.
        ASSERT_TRUE(rule);
        EXPECT_EQ(c.category, rule->category);
        EXPECT_EQ(c.level, rule->level);
        EXPECT_EQ(c.output, rule->output);
        EXPECT_EQ(c.path, rule->path);
        EXPECT_EQ(c.maxSize, rule->maxSize);
        EXPECT_EQ(c.maxArchives, rule->maxArchives);
        if (c.maxSize > 0) {
            EXPECT_EQ(c.newestArchive, rule->archivePath(0));
            // archivePath only builds a name and does not look at maxArchives: number 2 is
            // answered even for a rule that keeps one archive. The digit in #2r is the width, so 2
            // becomes 02.
            EXPECT_EQ(c.thirdArchive, rule->archivePath(2));
        }
    }
}

// An archive path must be quoted and hold exactly one #r. The numbers must fit as well:
// 99999999999GB reads as a number, but times 1073741824 it is about 1.07e20, above the 1.8e19 that
// 64 bits hold, and the archive count 99999999999 does not fit in 32 bits. Text after the rule
// needs its semicolon.
TEST(LogRule, RefusesWhatItCannotUse) {
    const char* const lines[] = {
        R"(default "/x/a.log")",
        R"(.INFO "/x/a.log")",
        R"(default.TRACE "/x/a.log")",
        R"(default.* "/x/a.log)",
        R"(default.* "")",
        "default.* >syslog",
        R"(default.* >stdout, 1MB * 3)",
        R"(default.* "/x/a.log", MB)",
        R"(default.* "/x/a.log", 1XB)",
        R"(default.* "/x/a.log", 1MB *)",
        R"(default.* "/x/a.log", 1MB * 3 ~ "/x/a.old")",
        R"(default.* "/x/a.log", 1MB * 3 ~ "/x/a.#s")",
        R"(default.* "/x/a.log", 1MB * 3 ~ "/x/#r.#r")",
        R"(default.* "/x/a.log", 1MB * 3 ~ /x/a.#r)",
        R"(default.* "/x/a.log", 99999999999999999999)",
        R"(default.* "/x/a.log", 99999999999GB)",
        R"(default.* "/x/a.log", 1MB * 99999999999)",
        R"(default.* "/x/a.log" simple)",
    };
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        EXPECT_FALSE(parseLogRule(line));
    }
}

}  // namespace
