/*
 * Checks the debug log's line format, its longest line and its restart by reading the file back.
 * Each test first logs a line so that the file exists, then sets its size with truncate, which
 * makes the start the same whatever was logged before.
 */
#include "foundation/log.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace {

constexpr const char* kLogFile = "/media/userdata/debuglog.log";

std::string logText() {
    std::ifstream in(kLogFile, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

off_t fileSize() {
    struct stat info {};
    return stat(kLogFile, &info) == 0 ? info.st_size : -1;
}

TEST(DebugLog, WritesOneTimeStampedLine) {
    Log::writeLog("start");
    ASSERT_EQ(0, truncate(kLogFile, 0));
    Log::writeLog("pss is null %d", 7);
    EXPECT_TRUE(std::regex_match(
        logText(), std::regex(R"(\[\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\] pss is null 7\n)")));
}

TEST(DebugLog, CutsLongLinesAt8191CharactersWithoutLineEnd) {
    Log::writeLog("start");
    ASSERT_EQ(0, truncate(kLogFile, 0));
    Log::writeLog("%s", std::string(9000, 'x').c_str());
    const std::string content = logText();
    ASSERT_EQ(8191u, content.size());
    EXPECT_EQ("] ", content.substr(20, 2));
    // The stamp with its brackets and blank takes 22 characters, which leaves 8191 - 22 = 8169 for
    // the message.
    EXPECT_EQ(std::string(8191 - 22, 'x'), content.substr(22));
}

TEST(DebugLog, StartsANewFileOnceAbove10MiB) {
    Log::writeLog("start");
    // A file of exactly 10485760 bytes is not above the limit, so the next line is still appended;
    // that line takes it past the limit, and the one after starts anew.
    ASSERT_EQ(0, truncate(kLogFile, 10485760));
    Log::writeLog("still appended");
    EXPECT_GT(fileSize(), 10485760);
    EXPECT_NE(std::string::npos, logText().find("] still appended\n", 10485760));

    Log::writeLog("fresh");
    const std::string content = logText();
    // 22 characters of stamp, 5 of message and the line end.
    EXPECT_EQ(28u, content.size());
    EXPECT_EQ("] fresh\n", content.substr(20));
}

}  // namespace
