/*
 * Runs the host transport against a fake port whose write results, reads and clock are set by each
 * test and whose calls are recorded. SetUp attaches the port and TearDown detaches it, because the
 * transport's state outlives the fixture. The tests cover writing in pieces, reading through a
 * buffer, and the two timers.
 */
#include "dante/link/uhip_hostcpu.h"

#include <gtest/gtest.h>

#include "fakehostport.h"

namespace {

class UhipHostcpu : public testing::Test {
protected:
    void SetUp() override { attachFakePort(port); }
    void TearDown() override { uhip_hostcpu_transport_init(nullptr); }

    FakeHostPort port;
};

// A frame goes out in pieces of at most 32 bytes. The first piece not written whole ends the
// attempt, so a result of 20 for 32 leaves the second piece unsent and the return value is 0, not
// 20.
TEST_F(UhipHostcpu, WritesFramesInPiecesAndReportsAnyPieceNotWrittenWhole) {
    struct Case {
        const char* what;
        size_t length;
        std::vector<int> results;
        int expected;
        size_t pieces;
    };
    const Case cases[] = {
        {"two pieces", 64, {32, 32}, 64, 2},
        {"a frame shorter than a piece", 12, {12}, 12, 1},
        {"nothing to write", 0, {}, 0, 0},
        {"second piece not written", 64, {32, 0}, 0, 2},
        {"second piece failed", 64, {32, -1}, 0, 2},
        {"first piece cut short", 64, {20}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        port.writes.clear();
        port.writeResults.assign(c.results.begin(), c.results.end());
        const Bytes frame = nonZeroBytes(c.length);
        testing::internal::CaptureStdout();
        EXPECT_EQ(c.expected, uhip_hostcpu_transport_write(frame.data(), frame.size()));
        const std::string printed = testing::internal::GetCapturedStdout();
        // An empty write also returns 0, but it is no failure and prints nothing.
        EXPECT_EQ(c.expected == 0 && c.length > 0 ? "Unable to write data\n" : "", printed);
        ASSERT_EQ(c.pieces, port.writes.size());
        for (size_t i = 0; i < c.pieces; ++i)
            EXPECT_EQ(
                Bytes(frame.begin() + 32 * i, frame.begin() + std::min(c.length, 32 * i + 32)),
                port.writes[i]);
    }
}

TEST_F(UhipHostcpu, HandsOutBufferedBytesBeforeReadingThePortAgain) {
    // The first port read brings 70 bytes, handed out as 32, 32 and 6. The third call returns its
    // 6 without reading the port to fill up; only the fourth reads again and gets the bytes from
    // 100 on.
    port.reads = {nonZeroBytes(70), nonZeroBytes(5, 100)};
    uint8_t out[32];
    EXPECT_EQ(32, uhip_hostcpu_transport_read(out, sizeof out));
    EXPECT_EQ(1, out[0]);
    EXPECT_EQ(32, uhip_hostcpu_transport_read(out, sizeof out));
    EXPECT_EQ(33, out[0]);
    EXPECT_EQ(6, uhip_hostcpu_transport_read(out, sizeof out));
    EXPECT_EQ(65, out[0]);
    EXPECT_EQ(1, port.readCalls);
    EXPECT_EQ(5, uhip_hostcpu_transport_read(out, sizeof out));
    EXPECT_EQ(100, out[0]);
    EXPECT_EQ(2, port.readCalls);
    // The module silent, then a failed read: nothing either time.
    port.readFails = {false, true};
    // The return value does not tell silence from a failed read.
    EXPECT_EQ(0, uhip_hostcpu_transport_read(out, sizeof out));
    EXPECT_EQ(0, uhip_hostcpu_transport_read(out, sizeof out));
}

TEST_F(UhipHostcpu, TimersRunOnThePortsClock) {
    port.now = 500;
    // Durations of zero or less leave the timer stopped, so it has not expired even much later.
    uhip_hostcpu_tx_timer_start(0);
    uhip_hostcpu_tx_timer_start(-5);
    port.now = 100000;
    EXPECT_EQ(0, uhip_hostcpu_tx_timer_expired());

    port.now = -300;  // the clock wraps
    uhip_hostcpu_tx_timer_start(1000);
    // 1000 ms from -300 end at 700, so this is one short.
    port.now = 699;
    EXPECT_EQ(0, uhip_hostcpu_tx_timer_expired());
    port.now = 700;
    EXPECT_EQ(1, uhip_hostcpu_tx_timer_expired());
    port.now = 5000;
    EXPECT_EQ(1, uhip_hostcpu_tx_timer_expired());
    uhip_hostcpu_tx_timer_stop();
    EXPECT_EQ(0, uhip_hostcpu_tx_timer_expired());

    // The two timers are apart.
    uhip_hostcpu_rx_timer_start(10);
    // The receive timer was started at 5000, where the clock still stood.
    port.now = 5010;
    EXPECT_EQ(1, uhip_hostcpu_rx_timer_expired());
    EXPECT_EQ(0, uhip_hostcpu_tx_timer_expired());
}

}  // namespace
