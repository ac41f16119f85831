// The factory-test owner of the serial control port on the board's pty: what its reports put on
// the wire, as the test station at the far end reads it.
#include "interfaces/factory/ftmtest.h"

#include <string>

#include <gtest/gtest.h>

#include "../foundation/boardfiles.h"
#include "../foundation/farend.h"
#include "../foundation/logcapture.h"
#include "daemonhub.h"
#include "foundation/constants.h"
#include "interfaces/factory/ftmframe.h"

namespace {

// Both members are made anew for each test. keys saves the key file before the test body and puts
// it back afterwards, so a test may overwrite it freely.
class FactoryReplies : public testing::Test {
protected:
    void SetUp() override {
        connectHubUsers(SystemControl::getInstance());
        FTMtest::getInstance();
        ASSERT_TRUE(farEnd.valid());
        // Drops whatever is already waiting on the line, so that the first read of a test begins
        // with its own reply.
        farEnd.drain();
    }

    // Reads just as many bytes as the expected frame has; anything sent beyond them stays for the
    // next read or for quiet().
    void expectReply(const std::string& payload) {
        const std::string frame = BuildReplyFrame(payload.data(), payload.size());
        EXPECT_EQ(frame, farEnd.read(frame.size()));
    }

    FarEnd farEnd;
    KeepFile keys{kGpioKeysPath};
};

// 4o is also the answer for codes without a position of their own: 12 and 0 give the same as 14.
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

// A missing trig_in entry reads as not triggered, the same as level 1.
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
        // The file is changed while the FTMtest instance already exists, so each report has to
        // read it afresh.
        writeFile(kGpioKeysPath, c.keys);
        FTMtest::getInstance().ReportTriggerIn();
        expectReply(std::string("OK,triggerin=") + c.value);
    }
}

TEST_F(FactoryReplies, APayloadTooLongForItsLengthByteIsNotSent) {
    const LogCapture lines;
    const std::string longest(246, 'a');
    FTMtest::getInstance().SendReply(longest.data(), 246);
    // Takes the longest permitted reply off the line; otherwise quiet() below would see it and
    // prove nothing about the 247-byte one.
    expectReply(longest);
    const std::string tooLong(247, 'a');
    FTMtest::getInstance().SendReply(tooLong.data(), 247);
    EXPECT_TRUE(farEnd.quiet());
    EXPECT_TRUE(lines.has("error", "factory-test reply of 247 bytes is too long"));
}

TEST_F(FactoryReplies, ShortReplyAndPrintfReachTheWire) {
    FTMtest::getInstance().SendShortReply(0x05);
    // The code travels in the last free header byte and the length stays 0. The sum is 0x165 + 5 =
    // 0x16A, so the checksum is 0x100 - 0x6A = 0x96.
    EXPECT_EQ(std::string("\xFF\x55\x11\x00\x00\x00\x05\x00\x00\x96", 10), farEnd.read(10));
    FTMtest::getInstance().SendShortReply(0x00);
    EXPECT_EQ(std::string("\xFF\x55\x11\x00\x00\x00\x00\x00\x00\x9B", 10), farEnd.read(10));
    // TtyPrintf sends bare text without a frame and returns the number of bytes, line end
    // included.
    EXPECT_EQ(9, TtyPrintf("PWSTA %d\r\n", 3));
    EXPECT_EQ("PWSTA 3\r\n", farEnd.read(9));
}

}  // namespace
