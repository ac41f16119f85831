/*
 * Tests a queue that hands bytes to a socket at once when it can and keeps the rest, up to a
 * bound. The tests write through the queue into one end of a socket pair and read the other end to
 * see what left and in which order. While a flush answers Waiting, the reader has to make room
 * before the next one can get further. After gather(), writes answer Gathered until a flush ends
 * the gathering.
 */
#include "interfaces/text/outputqueue.h"

#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

namespace {

class OutputQueueTest : public testing::Test {
protected:
    void SetUp() override {
        // Both ends are nonblocking: a full socket makes the queue keep bytes instead of stalling
        // the test, and readAll() returns once nothing is left.
        ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, fds));
        const int small = 4096;
        // A small send buffer fills after few lines, so the queue soon has to hold bytes itself.
        setsockopt(fds[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    }
    void TearDown() override {
        close(fds[0]);
        // A test that closes the reading end itself sets it to -1, so it is not closed twice.
        if (fds[1] >= 0)
            close(fds[1]);
    }

    std::string readAll() {
        std::string got;
        char chunk[65536];
        ssize_t count;
        while ((count = read(fds[1], chunk, sizeof chunk)) > 0)
            got.append(chunk, static_cast<size_t>(count));
        return got;
    }

    // Lines that tell their place: "line 0\r\n", "line 1\r\n", ...
    static std::string line(int i) { return "line " + std::to_string(i) + "\r\n"; }

    int fds[2] = {-1, -1};
};

TEST_F(OutputQueueTest, WhatTheSocketTakesGoesAtOnce) {
    OutputQueue queue(1024);
    EXPECT_EQ(OutputQueue::Result::Sent, queue.write(fds[0], "help\r\n", 6));
    EXPECT_EQ(0u, queue.size());
    EXPECT_EQ("help\r\n", readAll());
}

TEST_F(OutputQueueTest, AFullSocketKeepsTheRestInOrderUntilItDrains) {
    OutputQueue queue(1 << 20);
    std::string sent;
    int i = 0;
    while (queue.size() < 100000) {
        const std::string text = line(i++);
        sent += text;
        ASSERT_NE(OutputQueue::Result::Overflow, queue.write(fds[0], text.data(), text.size()));
    }
    std::string got = readAll();
    // Each round empties the socket so that the next flush can move more.
    while (queue.flush(fds[0]) == OutputQueue::Result::Waiting)
        got += readAll();
    got += readAll();
    EXPECT_EQ(sent, got);
    EXPECT_EQ(0u, queue.size());
}

TEST_F(OutputQueueTest, AWriteBeyondTheBoundIsRefusedWholeAndTheRestStays) {
    OutputQueue queue(8192);
    std::string sent;
    int i = 0;
    OutputQueue::Result result = OutputQueue::Result::Sent;
    std::string text;
    while (result != OutputQueue::Result::Overflow) {
        text = line(i++);
        result = queue.write(fds[0], text.data(), text.size());
        if (result != OutputQueue::Result::Overflow)
            sent += text;
    }
    EXPECT_LE(queue.size(), 8192u);
    // The refused line really would have crossed the bound, so the queue does not refuse too
    // early.
    EXPECT_GT(queue.size() + text.size(), 8192u);
    std::string got = readAll();
    while (queue.flush(fds[0]) == OutputQueue::Result::Waiting)
        got += readAll();
    got += readAll();
    // Every line that was taken arrives whole; the refused one is not cut into them.
    EXPECT_EQ(sent, got);
}

TEST_F(OutputQueueTest, GatheredWritesLeaveTogetherAtTheFlush) {
    OutputQueue queue(1024);
    queue.gather();
    std::string sent;
    for (int i = 0; i < 3; ++i) {
        const std::string text = line(i);
        sent += text;
        EXPECT_EQ(OutputQueue::Result::Gathered, queue.write(fds[0], text.data(), text.size()));
    }
    EXPECT_EQ("", readAll());
    EXPECT_EQ(OutputQueue::Result::Sent, queue.flush(fds[0]));
    EXPECT_EQ(sent, readAll());
    // The flush ended the gathering.
    EXPECT_EQ(OutputQueue::Result::Sent, queue.write(fds[0], "x\r\n", 3));
    EXPECT_EQ("x\r\n", readAll());
}

TEST_F(OutputQueueTest, GatheredBytesTheSocketTakesDoNotCountTowardsTheBound) {
    OutputQueue queue(1024);
    queue.gather();
    std::string sent;
    std::string got;
    // Three times the bound in all, read as it goes: the socket takes every byte.
    for (int i = 0; i < 300; ++i) {
        // Each line has 8 bytes, so the 300 lines make 2400 bytes against a bound of 1024;
        // counting bytes already sent would overflow.
        const std::string text = line(i % 10);
        sent += text;
        ASSERT_EQ(OutputQueue::Result::Gathered, queue.write(fds[0], text.data(), text.size()));
        // Reading after every 100 lines keeps the socket from filling up.
        if (i % 100 == 99)
            got += readAll();
    }
    EXPECT_EQ(OutputQueue::Result::Sent, queue.flush(fds[0]));
    EXPECT_EQ(sent, got + readAll());
}

TEST_F(OutputQueueTest, APeerThatHasGoneFailsTheWrite) {
    OutputQueue queue(1024);
    close(fds[1]);
    fds[1] = -1;
    // Writing to a closed peer fails with EPIPE and, unless suppressed or ignored, raises a
    // SIGPIPE that would end the test program.
    EXPECT_EQ(OutputQueue::Result::Failed, queue.write(fds[0], "x\r\n", 3));
}

}  // namespace
