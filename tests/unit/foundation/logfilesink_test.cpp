// A log file: when its lines reach the file, and how it rotates.
#include "foundation/logfilesink.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <spdlog/logger.h>

#include "foundation/constants.h"

namespace {

// Gives each test a directory of its own and, after open(), one sink with a logger on it. The
// files are read back directly, so a test sees only what has already left the sink's buffer.
class LogFileSinkTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the name it chose over the X's, so this must be a writable array.
        char pattern[] = "/tmp/logfilesink.XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        dir = pattern;
    }
    void TearDown() override {
        // Logger and sink share ownership of the sink, so both must let go before the directory
        // and its files are removed.
        logger.reset();
        sink.reset();
        ASSERT_EQ(0, system(("rm -rf " + dir).c_str()));
    }

    // A logger of one file whose lines are the messages alone; $ in the rule is the directory.
    void open(std::string rule) {
        // Each round replaces one $, and the directory's name contains none, so the loop ends.
        for (size_t at; (at = rule.find('$')) != std::string::npos;)
            rule.replace(at, 1, dir);
        const auto parsed = parseLogRule(rule);
        ASSERT_TRUE(parsed);
        sink = std::make_shared<LogFileSink>(*parsed, [this] { ++gathered; });
        ASSERT_TRUE(sink->isOpen());
        sink->set_pattern("%v");
        logger = std::make_unique<spdlog::logger>("test", sink);
        // A new spdlog logger drops what is below info, and the debug lines would never reach the
        // sink.
        logger->set_level(spdlog::level::trace);
    }

    std::string read(const std::string& name) const {
        std::ifstream in(dir + "/" + name, std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        return content.str();
    }
    bool exists(const std::string& name) const {
        struct stat info {};
        return stat((dir + "/" + name).c_str(), &info) == 0;
    }

    std::string dir;
    // How often the sink has called back to say that lines are waiting in its buffer.
    int gathered = 0;
    std::shared_ptr<LogFileSink> sink;
    std::unique_ptr<spdlog::logger> logger;
};

// A line of 30 bytes with its line end.
std::string line30(int number) {
    std::string text = "line " + std::to_string(number);
    return text + std::string(29 - text.size(), '.');
}

std::string lines30(int first, int last) {
    std::string text;
    for (int number = first; number <= last; ++number)
        text += line30(number) + "\n";
    return text;
}

TEST_F(LogFileSinkTest, LinesBelowWarningWaitForAWarningAFlushOrAFullBuffer) {
    open(R"(t.* "$/a.log")");
    logger->debug("one");
    logger->info("two");
    EXPECT_EQ("", read("a.log"));
    // Two lines but one call: it comes when an empty buffer takes its first line, not for each
    // line.
    EXPECT_EQ(1, gathered);

    // A warning or an error takes the gathered lines with it, in order.
    logger->warn("three");
    EXPECT_EQ("one\ntwo\nthree\n", read("a.log"));
    logger->error("four");
    EXPECT_EQ("one\ntwo\nthree\nfour\n", read("a.log"));

    logger->info("five");
    logger->debug("six");
    // "three" and "four" went straight to the file without a call; "five" began a new gathering.
    EXPECT_EQ(2, gathered);
    EXPECT_EQ("one\ntwo\nthree\nfour\n", read("a.log"));
    logger->flush();
    EXPECT_EQ("one\ntwo\nthree\nfour\nfive\nsix\n", read("a.log"));

    // A buffer that would overflow is written out first.
    const std::string big(kLogBufferBytes / 2, 'x');
    // With its line end each text takes just over half of the buffer, so the second does not fit
    // behind the first. The first is written out and the second begins a new gathering, which
    // makes two more calls.
    logger->debug(big);
    logger->info(big);
    EXPECT_EQ("one\ntwo\nthree\nfour\nfive\nsix\n" + big + "\n", read("a.log"));
    EXPECT_EQ(4, gathered);
}

TEST_F(LogFileSinkTest, RotatesBeforeTheFileWouldPassItsSizeAndKeepsCountArchives) {
    open(R"(t.* "$/a.log", 100 * 2 ~ "$/a.log.#r"; simple)");
    // Three lines make 90 bytes and a fourth would make 120, above 100. The files thus hold 1-3,
    // 4-6, 7-9 and 10, and the third rotation drops 1-3.
    for (int number = 1; number <= 10; ++number)
        logger->info(line30(number));
    logger->flush();
    // Three lines to a file; the oldest archive went when a third was due.
    EXPECT_EQ(lines30(10, 10), read("a.log"));
    EXPECT_EQ(lines30(7, 9), read("a.log.0"));
    EXPECT_EQ(lines30(4, 6), read("a.log.1"));
    EXPECT_FALSE(exists("a.log.2"));
}

TEST_F(LogFileSinkTest, WithoutACountEveryArchiveIsKept) {
    open(R"(t.* "$/a.log", 60 ~ "$/old-#2r")");
    // Two lines make exactly 60 bytes, which is still allowed; the third rotates. Number 0 is the
    // newest archive, so each rotation moves the older ones up by one.
    for (int number = 1; number <= 7; ++number)
        logger->debug(line30(number));
    logger->flush();
    EXPECT_EQ(lines30(7, 7), read("a.log"));
    EXPECT_EQ(lines30(5, 6), read("old-00"));
    EXPECT_EQ(lines30(3, 4), read("old-01"));
    EXPECT_EQ(lines30(1, 2), read("old-02"));
}

TEST_F(LogFileSinkTest, ALineLongerThanTheSizeIsCutToIt) {
    open(R"(t.* "$/a.log", 20 * 1)");
    logger->info("short");
    // 19 characters and the line end fill the 20 bytes. "short" and its line end already take 6,
    // so the file rotates first.
    logger->info(std::string(50, 'y'));
    logger->flush();
    EXPECT_EQ(std::string(19, 'y') + "\n", read("a.log"));
    EXPECT_EQ("short\n", read("a.log.0"));
}

TEST_F(LogFileSinkTest, AnExistingFileCountsTowardsItsSize) {
    {
        // The stream closes at the end of this block, so the 90 bytes are in the file before the
        // sink opens it.
        std::ofstream out(dir + "/a.log");
        out << lines30(1, 3);
    }
    open(R"(t.* "$/a.log", 100 * 1)");
    logger->info(line30(4));
    logger->flush();
    EXPECT_EQ(lines30(4, 4), read("a.log"));
    EXPECT_EQ(lines30(1, 3), read("a.log.0"));
}

}  // namespace
