// The factory-test owner of the serial control port on the board's pty: what its reports put on
// the wire, as the test station at the far end reads it.
#include "interfaces/factory/ftmtest.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "../foundation/boardfiles.h"
#include "../foundation/logcapture.h"
#include "foundation/constants.h"
#include "foundation/uniquefd.h"
#include "interfaces/factory/ftmframe.h"

namespace {

class FactoryReplies : public testing::Test {
protected:
    void SetUp() override {
        FTMtest::getInstance();
        ASSERT_TRUE(farEnd.valid());
        // Whatever earlier tests sent.
        char buffer[512];
        while (read(farEnd.get(), buffer, sizeof buffer) > 0) {
        }
    }

    // What arrives at the far end: `count` bytes, or what came within a few seconds.
    std::string received(size_t count) {
        std::string data;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (data.size() < count && std::chrono::steady_clock::now() < deadline) {
            pollfd readable{farEnd.get(), POLLIN, 0};
            if (poll(&readable, 1, 100) <= 0)
                continue;
            char buffer[512];
            const ssize_t got = read(farEnd.get(), buffer, sizeof buffer);
            if (got > 0)
                data.append(buffer, static_cast<size_t>(got));
        }
        return data;
    }

    // True when nothing arrives for a while.
    bool quiet() {
        pollfd readable{farEnd.get(), POLLIN, 0};
        return poll(&readable, 1, 300) == 0;
    }

    void expectReply(const std::string& payload) {
        const std::string frame = BuildReplyFrame(payload.data(), payload.size());
        EXPECT_EQ(frame, received(frame.size()));
    }

    UniqueFd farEnd{open("/dev/board/ttyS1", O_RDWR | O_NOCTTY | O_NONBLOCK)};
    KeepFile keys{kGpioKeysPath};
};

TEST_F(FactoryReplies, SwitchModeNamesThePosition) {
    struct Case {
        int code;
        const char* position;
    } cases[] = {{7, "100v"}, {11, "70v"}, {13, "8o"}, {14, "4o"}, {12, "4o"}, {0, "4o"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        FTMtest::getInstance().ReportSwitchMode(c.code);
        expectReply(std::string("OK,velmor-swmode=") + c.position);
    }
}

TEST_F(FactoryReplies, TriggerInIsActiveLow) {
    struct Case {
        const char* keys;
        const char* value;
    } cases[] = {
        {"btn trig_in 0 btn trig_det 1", "1"},
        {"btn trig_in 1 btn trig_det 1", "0"},
        {"btn trig_det 1", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        writeFile(kGpioKeysPath, c.keys);
        FTMtest::getInstance().ReportTriggerIn();
        expectReply(std::string("OK,triggerin=") + c.value);
    }
}

TEST_F(FactoryReplies, APayloadTooLongForItsLengthByteIsNotSent) {
    const LogCapture lines;
    const std::string longest(246, 'a');
    FTMtest::getInstance().SendReply(longest.data(), 246);
    expectReply(longest);
    const std::string tooLong(247, 'a');
    FTMtest::getInstance().SendReply(tooLong.data(), 247);
    EXPECT_TRUE(quiet());
    EXPECT_TRUE(lines.has("error", "factory-test reply of 247 bytes is too long"));
}

}  // namespace
