// Reads of the serial control port through the factory-test frame parser and the serial text
// connection; and the texts inside the frames.
#include "interfaces/factory/ftmreceiver.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../text/recorder.h"
#include "interfaces/factory/ftmframe.h"

namespace {

using Bytes = std::string;

// A request frame around the payload with the three free header bytes 0; lengthField and
// checksumOffset bend it.
Bytes frame(const std::string& payload, int lengthField = -1, int checksumOffset = 0) {
    // A negative lengthField stands for the true payload size. A value of 513 with a six-byte
    // payload makes the header promise far more than follows.
    const int length = lengthField < 0 ? static_cast<int>(payload.size()) : lengthField;
    Bytes bytes("\xFF\x55\x11\x00\x00\x00\x00", 7);
    // The length goes low byte first: 15 becomes 0F 00 and 513 becomes 01 02.
    bytes.push_back(static_cast<char>(length & 0xFF));
    bytes.push_back(static_cast<char>(length >> 8));
    bytes += payload;
    // The last byte brings the sum of the whole frame to 0 modulo 256. With an empty payload the
    // bytes before it add up to 0x165, so it is 0x100 - 0x65 = 0x9B; a checksumOffset of 1 leaves
    // the total at 1 and so spoils the frame.
    unsigned char sum = 0;
    for (const char c : bytes)
        sum = static_cast<unsigned char>(sum + static_cast<unsigned char>(c));
    bytes.push_back(static_cast<char>(-sum + checksumOffset));
    return bytes;
}

// What one read leads to. inFrame is a copy of the global isFTMFormat, taken at once because a
// later read can change it.
struct Outcome {
    std::vector<std::string> commands;  // "name|argument" of each command run
    std::string text;                   // what the text connection answered
    bool inFrame;
};

// Feeds one read to a receiver of its own. With replies false the parser is not reset after a
// command, which is the state BytesAfterAFrameWithoutReply needs.
Outcome play(const Bytes& read, bool replies = true) {
    Recorder text;
    Outcome outcome;
    FtmReceiver* self = nullptr;
    // The callback has to reset the receiver it is being passed to, which does not exist yet. It
    // goes through self instead, so self must be set before HandleRead can run a command.
    FtmReceiver receiver(text, [&](const FtmRequest& request) {
        outcome.commands.push_back(request.name + "|" + request.argument);
        // A reply resets the parser, as FTMtest::SendReply does on the reader's thread.
        if (replies)
            self->ResetParser();
    });
    self = &receiver;
    receiver.HandleRead(reinterpret_cast<const uint8_t*>(read.data()),
                        static_cast<int>(read.size()));
    outcome.text = text.written;
    outcome.inFrame = isFTMFormat;
    return outcome;
}

const std::string kUnknown = "unknown command\r\n";

// A read that ends inside a frame, or right after a good one, leaves inFrame true and gets no text
// answer. A byte that breaks the frame hands the read to the text connection from its start, not
// from the bad byte: in "a frame, then text" the connection gets FF 55 11 and stops at the zero
// after it, so it never sees PWSTA. The frame's command has run by then and is not undone.
TEST(FtmReceiver, FramesAndTextOfOneRead) {
    struct Case {
        const char* what;
        Bytes read;
        std::vector<std::string> commands;
        std::string text;
        bool inFrame;
    } cases[] = {
        {"the example request, byte for byte",
         Bytes("\xFF\x55\x11\x00\x00\x00\x00\x0F\x00", 9) + "at+ftm ftmver=?" + "\x15",
         {"ftmver|?"},
         "",
         true},
        {"any separator, any free header bytes",
         Bytes("\xFF\x55\x11\x00\x07\x08\x09\x0F\x00", 9) + "at+ftm+nosuch=1" + "\x04",
         {"nosuch|1"},
         "",
         true},
        {"the prefix alone", frame("at+ftm"), {"|"}, "", true},
        // The text connection sees the read up to its first zero byte: FF 55 11.
        {"checksum off by one", frame("at+ftm ftmver=?", -1, 1), {}, kUnknown, false},
        {"header out of order", Bytes("\xFF\x55\x12\x00", 4) + "at+ftm=1", {}, kUnknown, false},
        {"a header cut short", Bytes("\xFF\x55\x11", 3), {}, "", true},
        {"length 0", frame(""), {}, kUnknown, false},
        {"length 0 with bytes after it", frame("", 0) + "at+ftm ftmver=?", {}, kUnknown, false},
        {"length above 512, then payload", frame("at+ftm", 513), {}, kUnknown, false},
        {"length above 512 ends the read", frame("", 513).substr(0, 9), {}, "", true},
        {"length 512 but only a part of it",
         frame(std::string(200, 'a'), 512).substr(0, 209),
         {},
         "",
         true},
        {"a frame, then text",
         frame("at+ftm ftmver=?") + "PWSTA\r\n",
         {"ftmver|?"},
         kUnknown,
         false},
        {"two frames",
         frame("at+ftm+testmode=1") + frame("at+ftm+csn=?"),
         {"testmode|1", "csn|?"},
         "",
         true},
        {"a payload without the prefix", frame("hello"), {}, "", true},
        {"text", "nosuch\r\n", {}, kUnknown, false},
        {"a bare line end", "\r\n", {}, "", false},
        {"text up to a zero byte", Bytes("nosuch\0help\r\n", 13), {}, kUnknown, false},
        {"a read starting with a zero byte", Bytes("\0help\r\n", 7), {}, kUnknown, false},
        {"255 characters", std::string(254, 'x') + "\n", {}, kUnknown, false},
        {"256 characters are dropped", std::string(255, 'x') + "\n", {}, "", false},
        {"256 characters up to a zero byte",
         std::string(256, 'x') + Bytes("\0", 1) + "x",
         {},
         "",
         false},
    };
    // An empty expected text has two meanings: inFrame true says that the frame parser kept the
    // read, inFrame false that the text connection had it and stayed silent, as for a bare line
    // end or a line that is too long.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome outcome = play(c.read);
        EXPECT_EQ(c.commands, outcome.commands);
        EXPECT_EQ(c.text, outcome.text);
        EXPECT_EQ(c.inFrame, outcome.inFrame);
    }
}

TEST(FtmReceiver, ErrorStatusRecordsTheLastChecksumError) {
    // The status is a global that outlives a receiver, and the checksum cases of other tests set
    // it, so it starts from a known value here.
    Ftm_Error_Status = 0;
    play(frame("at+ftm ftmver=?"));
    EXPECT_EQ(0, Ftm_Error_Status);
    play(frame("at+ftm ftmver=?", -1, 1));
    EXPECT_EQ(1, Ftm_Error_Status);
    // A good frame does not clear the status: whoever reads it learns that an error has happened,
    // not that the latest frame was bad.
    play(frame("at+ftm ftmver=?"));
    EXPECT_EQ(1, Ftm_Error_Status);
}

// Without a reply the parser stays at the checksum: a following zero byte completes the frame
// once more, any other byte is a checksum error and sends the read to the text connection.
TEST(FtmReceiver, BytesAfterAFrameWithoutReply) {
    // The frame already sums to 0, so one more zero byte leaves the sum at 0 and the command runs
    // a second time. This is why a command's reply has to reset the parser.
    Outcome outcome = play(frame("at+ftm+x=1") + Bytes("\0", 1), false);
    EXPECT_EQ((std::vector<std::string>{"x|1", "x|1"}), outcome.commands);
    EXPECT_TRUE(outcome.inFrame);
    // The carriage return adds 13 to the sum, so the checksum no longer holds. The command has run
    // once before that and stays in the list.
    outcome = play(frame("at+ftm+x=1") + "\r\n", false);
    EXPECT_EQ(std::vector<std::string>{"x|1"}, outcome.commands);
    EXPECT_EQ(kUnknown, outcome.text);
}

// The prefix may stand anywhere before the first zero byte, and one separator of any kind follows
// it. The name runs from there to the first '=' and the argument is the rest, so "+a=b=c" gives
// "a" and "b=c". Without a '=' the argument is everything after the prefix, separator included:
// "+triggerin". Only a payload that ends with the prefix is bare.
TEST(FtmFrame, RequestNameAndArgument) {
    struct Case {
        Bytes payload;
        bool found;
        std::string name, argument;
        bool bare;
    } cases[] = {
        {"at+ftm ftmver=?", true, "ftmver", "?", false},
        {"at+ftm+source=12,2", true, "source", "12,2", false},
        {"at+ftm+a=b=c", true, "a", "b=c", false},
        {"at+ftm", true, "", "", true},
        {"at+ftm+", true, "", "+", false},
        {"at+ftm+triggerin", true, "triggerin", "+triggerin", false},
        {"at+ftm=5", true, "", "5", false},
        {"xxat+ftm+csn=?", true, "csn", "?", false},
        {"at+ft", false, "", "", false},
        {Bytes("at\0+ftm+csn=?", 13), false, "", "", false},
        {Bytes("at+ftm+csn=1\0junk", 17), true, "csn", "1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.payload);
        FtmRequest request;
        ASSERT_EQ(c.found, ParseFtmRequest(c.payload, request));
        // The fields of a request that was not found are not checked, so callers have to look at
        // the result first.
        if (!c.found)
            continue;
        EXPECT_EQ(c.name, request.name);
        EXPECT_EQ(c.argument, request.argument);
        EXPECT_EQ(c.bare, request.bare);
    }
}

TEST(FtmFrame, ReplyFrames) {
    // The explicit sizes are needed because the frames hold zero bytes, at which a plain literal
    // would end.
    EXPECT_EQ(Bytes("\xFF\x55\x11\x00\x00\x00\x00\x02\x00OK\xFF", 12), BuildReplyFrame("OK", 2));
    EXPECT_EQ(Bytes("\xFF\x55\x11\x00\x00\x00\x00\x00\x00\x9B", 10), BuildReplyFrame("", 0));
    // A payload of 0xFF bytes also shows that the sum is taken over unsigned values and wraps many
    // times.
    const std::string longest(246, '\xFF');
    const Bytes reply = BuildReplyFrame(longest.data(), longest.size());
    // Nine bytes ahead of the payload and one checksum after it: 9 + 246 + 1 = 256.
    ASSERT_EQ(256u, reply.size());
    EXPECT_EQ('\xF6', reply[7]);
    // 0x165 + 0xF6 + 246 * 0xFF, modulo 256, is 0x65.
    EXPECT_EQ('\x9B', reply.back());
}

}  // namespace
