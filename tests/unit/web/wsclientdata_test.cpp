/*
 * Exercises the data kept for one WebSocket client in both directions. Incoming pieces go through
 * addPiece until one completes a message for takeMessage; outgoing texts go through push and pop
 * in order. Each direction has a limit, and passing it is final: later pieces are ignored and
 * later texts dropped.
 */
#include "interfaces/web/wsclientdata.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "interfaces/web/constants.h"

namespace {

WsClientData::Text text(size_t size, char fill = 'x') {
    return std::make_shared<const std::string>(size, fill);
}

TEST(WsClientData, AssemblesAMessageFromItsPiecesUpToTheLimit) {
    WsClientData data;
    const std::string whole(kWebMessageMax, 'a');
    // The last argument marks the final piece of a message. An empty piece that is not final
    // changes nothing, and a message of exactly kWebMessageMax bytes is still accepted.
    EXPECT_EQ(WsClientData::Assembly::Partial, data.addPiece(whole.data(), 4000, false));
    EXPECT_EQ(WsClientData::Assembly::Partial, data.addPiece(whole.data() + 4000, 0, false));
    EXPECT_EQ(WsClientData::Assembly::Complete,
              data.addPiece(whole.data() + 4000, kWebMessageMax - 4000, true));
    EXPECT_EQ(whole, data.takeMessage());

    // The next message starts afresh.
    EXPECT_EQ(WsClientData::Assembly::Complete, data.addPiece("{}", 2, true));
    EXPECT_EQ("{}", data.takeMessage());

    // The limit holds for the sum of the pieces: the first reaches it exactly and is accepted, and
    // one byte more is too big.
    EXPECT_EQ(WsClientData::Assembly::Partial, data.addPiece(whole.data(), kWebMessageMax, false));
    EXPECT_EQ(WsClientData::Assembly::TooBig, data.addPiece("b", 1, true));
}

TEST(WsClientData, AfterAMessageTooBigEveryPieceIsIgnored) {
    WsClientData data;
    const std::string whole(kWebMessageMax, 'a');
    // The length is one more than the string holds, yet the read stays in bounds because data()
    // ends with a null character.
    EXPECT_EQ(WsClientData::Assembly::TooBig,
              data.addPiece(whole.data(), kWebMessageMax + 1, false));
    EXPECT_TRUE(data.closing());
    // What the library still hands over, of that message or a next one.
    EXPECT_EQ(WsClientData::Assembly::Ignored, data.addPiece(whole.data(), 1024, false));
    EXPECT_EQ(WsClientData::Assembly::Ignored, data.addPiece("{}", 2, true));
    EXPECT_EQ(WsClientData::Assembly::Ignored, data.addPiece("{}", 2, true));
}

TEST(WsClientData, GivesTextsOldestFirst) {
    WsClientData data;
    // Starts as true so that the check below proves pop sets it even when the queue is empty.
    // Otherwise it tells whether texts remain after the one returned.
    bool more = true;
    EXPECT_EQ(nullptr, data.pop(more));
    EXPECT_FALSE(more);
    EXPECT_EQ(WsClientData::Push::Queued, data.push(text(1, 'a')));
    EXPECT_EQ(WsClientData::Push::Queued, data.push(text(1, 'b')));
    EXPECT_TRUE(data.pending());
    EXPECT_EQ("a", *data.pop(more));
    EXPECT_TRUE(more);
    EXPECT_EQ("b", *data.pop(more));
    EXPECT_FALSE(more);
    EXPECT_FALSE(data.pending());
}

// One way to fill the queue: count texts of size bytes fit, and one more of the same size
// overflows it. With a count of 0 even an empty queue refuses the text.
struct Bound {
    const char* what;
    size_t count;  // texts that fit
    size_t size;   // bytes each
};

TEST(WsClientData, APageThatStopsReadingOverflowsItsQueueOnce) {
    const Bound bounds[] = {
        {"texts", kWebQueueTexts, 10},
        {"bytes", 4, kWebQueueBytes / 4},
        {"one text too big", 0, kWebQueueBytes + 1},
    };
    for (const Bound& bound : bounds) {
        WsClientData data;
        for (size_t i = 0; i < bound.count; ++i)
            ASSERT_EQ(WsClientData::Push::Queued, data.push(text(bound.size))) << bound.what;
        EXPECT_FALSE(data.overflowed()) << bound.what;
        // Overflow is reported by this push alone; the next one gives Dropped although its single
        // byte would fit the emptied queue.
        EXPECT_EQ(WsClientData::Push::Overflow, data.push(text(bound.size))) << bound.what;
        // What was queued is dropped, and nothing is queued again.
        EXPECT_TRUE(data.overflowed()) << bound.what;
        EXPECT_FALSE(data.pending()) << bound.what;
        EXPECT_EQ(WsClientData::Push::Dropped, data.push(text(1))) << bound.what;
    }
}

TEST(WsClientData, AQueueThatDrainsNeverOverflows) {
    WsClientData data;
    bool more = false;
    // One text, queued again and again: the queue counts its bytes each time.
    const WsClientData::Text half = text(kWebQueueBytes / 2);
    // Far more texts and bytes pass through than the queue may hold at once. If pop did not give
    // back the bytes of its text, the third push would already overflow.
    for (size_t i = 0; i < 10 * kWebQueueTexts; ++i) {
        ASSERT_EQ(WsClientData::Push::Queued, data.push(half));
        ASSERT_NE(nullptr, data.pop(more));
    }
}

}  // namespace
