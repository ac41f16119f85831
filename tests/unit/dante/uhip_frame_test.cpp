/*
 * Checks the way from packet to byte stream and back: byte stuffing, framing, the receive machine
 * and its reassembly timer. The helpers chain up as encode, then frame, which puts a zero at both
 * ends and fills with 0xFF to a multiple of 32, then feed, which hands the stream to the machine
 * byte by byte and gathers packets, overflows and printed text. Packets come out of the machine
 * still encoded, so a full round trip ends with cobs_decode. The timer and its clock live at
 * namespace scope, where the start and stop callbacks reach them, and SetUp resets both before
 * each receive test.
 */
#include "dante/link/uhip_frame.h"

#include <gtest/gtest.h>

#include "dante/link/cobs.h"
#include "dante/link/link_result.h"
#include "dante/link/uhip_timer.h"
#include "hexbytes.h"

namespace {

Bytes encode(const Bytes& in) {
    // Room for the first code byte, one more per 254 bytes and one to spare: 254 bytes get 257, of
    // which 256 are used. A refused encoding returns 0 and so leaves the vector empty.
    Bytes out(in.size() + in.size() / 254 + 2);
    out.resize(cobs_encode(in.data(), in.size(), out.data(), out.size()));
    return out;
}

// Empty on a decoding error.
Bytes decode(const Bytes& in, size_t limit) {
    // Decoded data is shorter than its encoding, so this is enough even where limit is larger, as
    // with 300 for 255 bytes of input.
    Bytes out(in.size() + 1);
    out.resize(cobs_decode(in.data(), in.size(), out.data(), limit));
    return out;
}

// A code byte tells the distance to the next zero: "11 00 22" becomes 02 11, whose end stands for
// the zero, then 02 22, whose end is the end of the packet. Code 0xFF covers 254 bytes and stands
// for no zero, so the encoder closes a run of exactly 254 with an empty block, 01.
TEST(Cobs, GoldenVectorsBothWays) {
    const Bytes long254 = nonZeroBytes(254);
    const Bytes long255 = nonZeroBytes(255);
    struct Case {
        Bytes plain, encoded;
    } cases[] = {
        {hexBytes("11 00 22"), hexBytes("02 11 02 22")},
        {hexBytes("00"), hexBytes("01 01")},
        {hexBytes("00 00"), hexBytes("01 01 01")},
        {hexBytes("11"), hexBytes("02 11")},
        {hexBytes("11 22 00"), hexBytes("03 11 22 01")},
        // The acknowledgement packet.
        {hexBytes("01 00 00 0C 01 00 00 08 01 00 00 00"),
         hexBytes("02 01 01 03 0C 01 01 03 08 01 01 01 01")},
        {long254, Bytes{0xFF} + long254 + Bytes{0x01}},
        {long255, Bytes{0xFF} + long254 + Bytes{0x02, long255[254]}},
        {long254 + Bytes{0x00}, Bytes{0xFF} + long254 + Bytes{0x01, 0x01}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hexText(c.encoded), hexText(encode(c.plain))) << hexText(c.plain);
        EXPECT_EQ(hexText(c.plain), hexText(decode(c.encoded, c.plain.size())))
            << hexText(c.encoded);
    }
    // Even an empty packet has its one code byte. The way back is not tested here, since decoding
    // "01" gives length 0, which also means refusal.
    EXPECT_EQ("01", hexText(encode({})));
    // A final block of 0xFF implies no zero after it.
    EXPECT_EQ(hexText(long254), hexText(decode(Bytes{0xFF} + long254, 300)));
}

// A length of 0 is the only sign of refusal. An implied zero needs room like other output: "02 11
// 01" stands for 11 00, two bytes, and fails with a limit of 1.
TEST(Cobs, RefusesMalformedInput) {
    struct Case {
        const char* why;
        Bytes encoded;
        size_t limit;
    } cases[] = {
        {"empty result", hexBytes("01"), 10},
        {"no input", {}, 10},
        {"block past the end", hexBytes("05 11 22"), 10},
        {"output beyond the limit", hexBytes("02 11 02 22"), 2},
        {"implied zero beyond the limit", hexBytes("02 11 01"), 1},
        {"code byte 0 first", hexBytes("00 11"), 10},
        {"code byte 0 inside", hexBytes("02 11 00 22"), 10},
        {"lone code byte 0", hexBytes("00"), 10},
    };
    for (const auto& c : cases)
        EXPECT_EQ(0u, decode(c.encoded, c.limit).size()) << c.why;
    // The same input as the case refused with a limit of 2; its three bytes fit a limit of 3
    // exactly.
    EXPECT_EQ("11 00 22", hexText(decode(hexBytes("02 11 02 22"), 3)));
}

// Each input is tried with one byte too few. Three non-zero bytes need 4, and so do three zeros,
// as 01 01 01 01. A run of 254 needs 256: the code 0xFF, the data and the closing 01.
TEST(Cobs, RefusesOutputBeyondItsLimit) {
    const Bytes in = hexBytes("11 22 33");
    uint8_t out[4];
    EXPECT_EQ(4u, cobs_encode(in.data(), in.size(), out, 4));
    EXPECT_EQ(0u, cobs_encode(in.data(), in.size(), out, 3));
    const Bytes zeros(3, 0);
    EXPECT_EQ(0u, cobs_encode(zeros.data(), zeros.size(), out, 3));
    const Bytes full = nonZeroBytes(254);
    uint8_t big[256];
    EXPECT_EQ(0u, cobs_encode(full.data(), full.size(), big, 255));
    EXPECT_EQ(256u, cobs_encode(full.data(), full.size(), big, 256));
}

// Packets of every size up to the largest, with zeros scattered and long runs without them.
TEST(Cobs, RoundTripsEveryPacketSizeInPlace) {
    for (size_t n = 1; n <= kUhipMaxPacket; ++n) {
        Bytes packet(n);
        // Sizes divisible by 7 have a zero only at index 299 and every 300 after it, so larger
        // ones hold runs beyond 254 and need full blocks. The others have a zero at one position
        // in 11, and where i is a multiple of 256.
        for (size_t i = 0; i < n; ++i)
            packet[i] = static_cast<uint8_t>(n % 7 == 0 ? (i % 300 == 299 ? 0 : i % 255 + 1)
                                             : (i * 37 + n) % 11 == 0 ? 0
                                                                      : i);
        // Encoded between separate buffers, this is the reference the overlapping encoding below
        // must match byte for byte.
        const Bytes expected = encode(packet);
        // The host's way: the packet 3 bytes after where its encoding starts.
        Bytes buffer(n + 8, 0xEE);
        std::copy(packet.begin(), packet.end(), buffer.begin() + 4);
        const size_t k = cobs_encode(buffer.data() + 4, n, buffer.data() + 1, buffer.size() - 1);
        ASSERT_EQ(expected.size(), k) << n;
        ASSERT_EQ(hexText(expected), hexText(buffer.data() + 1, k)) << n;
        // And back, in place.
        const size_t decoded = cobs_decode(buffer.data() + 1, k, buffer.data() + 1, kUhipMaxPacket);
        ASSERT_EQ(hexText(packet), hexText(buffer.data() + 1, decoded)) << n;
    }
}

// The length is k plus two delimiters, rounded up to 32: 30 gives 32, while 31 gives 33 and so 64.
// Nothing to frame, or a capacity below the rounded length, as with 31 in 63, returns 0 and must
// leave the buffer untouched.
TEST(UhipFrame, CompletesFramesToMultiplesOf32) {
    struct Case {
        size_t k, capacity, length;
    } cases[] = {
        {13, 32, 32}, {30, 32, 32}, {31, 64, 64}, {62, 64, 64},
        {63, 96, 96}, {31, 63, 0},  {0, 32, 0},   {40, 30, 0},
    };
    for (const auto& c : cases) {
        // One byte more than the capacity passed on, to show a write past the end.
        Bytes frame(c.capacity + 1, 0xAA);
        ASSERT_EQ(c.length, uhip_frame_pad(frame.data(), c.k, c.capacity)) << c.k;
        if (c.length == 0) {
            EXPECT_EQ(Bytes(c.capacity + 1, 0xAA), frame) << "unchanged " << c.k;
            continue;
        }
        EXPECT_EQ(0x00, frame[0]);
        EXPECT_EQ(0x00, frame[c.k + 1]);
        for (size_t i = c.k + 2; i < c.length; ++i)
            EXPECT_EQ(0xFF, frame[i]) << c.k << " at " << i;
        EXPECT_EQ(0xAA, frame[c.length]) << "nothing written past the frame";
    }
    // The acknowledgement: 13 encoded bytes make a 32-byte frame.
    Bytes ack(32);
    const Bytes packet = hexBytes("01 00 00 0C 01 00 00 08 01 00 00 00");
    // The encoding starts at byte 1 and may use 31 bytes, because byte 0 belongs to the opening
    // delimiter. With 13 encoded bytes and two delimiters, 17 bytes of fill remain.
    const size_t k = cobs_encode(packet.data(), packet.size(), ack.data() + 1, 31);
    ASSERT_EQ(32u, uhip_frame_pad(ack.data(), k, ack.size()));
    EXPECT_EQ(
        "00 02 01 01 03 0C 01 01 03 08 01 01 01 01 00 FF FF FF FF FF FF FF FF FF FF FF FF FF "
        "FF FF FF FF",
        hexText(ack));
}

// The reassembly timer on a clock the test moves.
UhipTimer rxTimer;
// Moved by hand in the tests, so that expiry does not depend on real time.
uint32_t nowMs = 0;
int timerStarts = 0;

// Handed to the machine as a plain function taking only the duration, so the timer and the present
// time have to come from outside it.
void startTimer(int ms) {
    ++timerStarts;
    uhip_timer_start(&rxTimer, ms, nowMs);
}

void stopTimer() {
    uhip_timer_stop(&rxTimer);
}

// What one call of feed() brought about. Packets are in order of completion, and printed holds the
// standard output of the whole call.
struct Received {
    std::vector<Bytes> packets;
    int overflows = 0;
    std::string printed;
};

class UhipRx : public testing::Test {
protected:
    void SetUp() override {
        uhip_timer_init(&rxTimer);
        nowMs = 0;
        timerStarts = 0;
    }

    // The machine keeps its state between calls, so a frame can be split over several feeds with
    // the clock moved in between. A completed packet is copied at once, because the next one is
    // stored in the same buffer.
    Received feed(const Bytes& stream) {
        Received received;
        testing::internal::CaptureStdout();
        for (uint8_t byte : stream) {
            int length = -1;
            const int result = uhip_rx_byte(&machine, byte, buffer, sizeof buffer, &length,
                                            startTimer, stopTimer, 1000);
            if (result == DDP_OK)
                received.packets.emplace_back(buffer, buffer + length);
            else if (result == DDP_ERR_NO_SPACE)
                ++received.overflows;
            else
                EXPECT_EQ(kUhipRxMore, result);
        }
        received.printed = testing::internal::GetCapturedStdout();
        return received;
    }

    // The spare block leaves room for rounding up to a multiple of 32; the vector is then cut to
    // the length the padding reports. A single encoded block of 2 bytes thus becomes 32 bytes.
    static Bytes frame(const Bytes& encoded) {
        Bytes out(encoded.size() + 2 + kUhipFrameBlock);
        std::copy(encoded.begin(), encoded.end(), out.begin() + 1);
        out.resize(uhip_frame_pad(out.data(), encoded.size(), out.size()));
        return out;
    }

    UhipRxMachine machine;
    // Larger than the 520 encoded bytes the machine takes: the case with 521 overflows although
    // this buffer has room left.
    uint8_t buffer[524];
};

const char kWarning[] = "WARNING: [0x00] [0x00] received, possible loss of sync - dropping byte!\n";
const char kOverflow[] =
    "ERROR overflow of RX buffer - loss of synchronisation and/or dropped bytes in the hostcpu "
    "transport layer!\n";

// The machine splits the stream without checking the encoding. After a delimiter it drops 0xFF and
// starts a packet at any other non-zero byte, so noise is handed on as a packet of its own. A cut
// frame is closed by the next frame's opening zero, and the bytes after that still form a packet.
// After an overflow the rest is dropped up to the next zero, which then counts as an opening one.
TEST_F(UhipRx, FindsPacketsBetweenDelimitersWhateverCameBefore) {
    const Bytes a = hexBytes("02 11"), b = hexBytes("03 22 33"), longest = nonZeroBytes(520);
    struct Case {
        const char* why;
        Bytes stream;
        std::vector<Bytes> packets;
        int overflows;
        std::string printed;
    } cases[] = {
        {"fill and noise around one packet", hexBytes("FF FF 00 02 11 00 FF"), {a}, 0, ""},
        {"two delimiters where a frame opens", hexBytes("00 00 02 11 00"), {a}, 0, kWarning},
        {"frames back to back without fill", hexBytes("00 02 11 00 00 03 22 33 00"), {a, b}, 0, ""},
        {"framed with fill", frame(a) + frame(b), {a, b}, 0, ""},
        {"a frame cut mid-way, then a good one",
         hexBytes("00 02 01 05") + frame(b),
         {hexBytes("02 01 05"), b},
         0,
         ""},
        {"noise between frames",
         frame(a) + hexBytes("37 FF 5A") + frame(b),
         {a, hexBytes("37 FF 5A"), b},
         0,
         ""},
        // Joining mid-frame: its closing delimiter looks like an opening one, and the fill
        // after it is dropped, so the next frame is found.
        {"joined mid-frame", hexBytes("03 44 55 00 FF FF FF") + frame(b), {b}, 0, ""},
        {"the longest packet", Bytes{0} + longest + Bytes{0}, {longest}, 0, ""},
        {"an over-long frame, fill, then a good one",
         Bytes{0} + nonZeroBytes(600) + hexBytes("00 FF FF") + frame(b),
         {b},
         1,
         kOverflow},
        {"an over-long frame without fill",
         Bytes{0} + nonZeroBytes(521) + Bytes{0} + frame(b),
         {b},
         1,
         std::string(kOverflow) + kWarning},
    };
    for (const auto& c : cases) {
        // Each case starts out of step with the stream, which the one joining mid-frame depends
        // on.
        machine = UhipRxMachine{};
        const Received received = feed(c.stream);
        EXPECT_EQ(c.packets, received.packets) << c.why;
        EXPECT_EQ(c.overflows, received.overflows) << c.why;
        EXPECT_EQ(c.printed, received.printed) << c.why;
    }
}

// The opening delimiter starts the timer and the closing one stops it. The machine itself does not
// look at expiry; the caller has to ask.
TEST_F(UhipRx, TimesReassemblyFromOpeningToClosingDelimiter) {
    feed(hexBytes("00"));
    EXPECT_TRUE(uhip_timer_running(&rxTimer));
    nowMs = 900;
    feed(hexBytes("02"));
    EXPECT_FALSE(uhip_timer_expired(&rxTimer, nowMs));
    // Every stored byte after the first restarts it.
    nowMs = 1800;
    feed(hexBytes("11"));
    // The restart at 1800 puts the end at 2800, so this is the last millisecond within the time.
    nowMs = 2799;
    EXPECT_FALSE(uhip_timer_expired(&rxTimer, nowMs));
    EXPECT_EQ(1u, feed(hexBytes("00")).packets.size());
    EXPECT_FALSE(uhip_timer_running(&rxTimer));
    // A stopped timer does not expire, however late it is asked.
    nowMs = 10000;
    EXPECT_FALSE(uhip_timer_expired(&rxTimer, nowMs));
    // Fill after a frame does not start it.
    feed(hexBytes("FF FF"));
    EXPECT_FALSE(uhip_timer_running(&rxTimer));
}

TEST_F(UhipRx, TimeOutDropsThePartialPacketWhole) {
    const Bytes good = hexBytes("03 22 33");
    Received received = feed(hexBytes("00 02 01 05 09"));
    nowMs = 999;
    EXPECT_FALSE(uhip_timer_expired(&rxTimer, nowMs));
    nowMs = 1000;
    ASSERT_TRUE(uhip_timer_expired(&rxTimer, nowMs));
    // Expiry changes nothing in the machine, so the caller discards the partial packet and stops
    // the timer. The machine then drops 07 08 up to the next zero. That zero counts as an opening
    // delimiter, and the fill after it keeps the following one from causing the double-delimiter
    // warning.
    uhip_rx_discard(&machine);
    uhip_timer_stop(&rxTimer);
    // The rest of the late packet, its closing delimiter and fill, then the next frame.
    received = feed(hexBytes("07 08 00 FF FF") + frame(good));
    EXPECT_EQ(std::vector<Bytes>{good}, received.packets);
    EXPECT_EQ("", received.printed);
}

// The machine is told of 8 bytes while the store has 16, so the upper half shows a write beyond
// the limit.
TEST_F(UhipRx, StoresNothingBeyondTheCallersBuffer) {
    Bytes store(16, 0x5A);
    int length = 0;
    testing::internal::CaptureStdout();
    std::vector<int> results;
    for (uint8_t byte : Bytes{0} + nonZeroBytes(9) + Bytes{0})
        results.push_back(
            uhip_rx_byte(&machine, byte, store.data(), 8, &length, nullptr, nullptr, 1000));
    EXPECT_EQ(kOverflow, testing::internal::GetCapturedStdout());
    // Index 0 is the opening delimiter, so index 9 is the ninth data byte, the first without room.
    // The overflow is reported there and not at the closing delimiter.
    EXPECT_EQ(DDP_ERR_NO_SPACE, results[9]);
    EXPECT_EQ(Bytes(8, 0x5A), Bytes(store.begin() + 8, store.end()));
    EXPECT_EQ(DDP_ERR_ARGUMENT,
              uhip_rx_byte(nullptr, 0, store.data(), 8, &length, nullptr, nullptr, 1));
}

// Generated packets of every length, framed as the host frames them and fed byte by byte.
TEST_F(UhipRx, RoundTripsFramedPacketsOfEverySize) {
    Bytes stream;
    std::vector<Bytes> packets;
    // Every size below 40, then steps of 13. All frames go into one stream, so each must leave the
    // machine ready for the next.
    for (size_t n = 1; n <= kUhipMaxPacket; n += (n < 40 ? 1 : 13)) {
        Bytes packet(n);
        // One position in five is zero, so the first code byte is at most 5. A code of 0xFF there
        // would be dropped as fill.
        for (size_t i = 0; i < n; ++i)
            packet[i] = static_cast<uint8_t>((i * 7 + n) % 5 == 0 ? 0 : 0xFF - i);
        packets.push_back(packet);
        stream = stream + frame(encode(packet));
    }
    const Received received = feed(stream);
    ASSERT_EQ(packets.size(), received.packets.size());
    for (size_t i = 0; i < packets.size(); ++i) {
        // A copy, since the decoding overwrites its input.
        Bytes encoded = received.packets[i];
        const size_t n =
            cobs_decode(encoded.data(), encoded.size(), encoded.data(), kUhipMaxPacket);
        EXPECT_EQ(hexText(packets[i]), hexText(encoded.data(), n));
    }
    EXPECT_EQ("", received.printed);
}

// A duration of zero or less does not start the timer. Once it has run out it no longer counts as
// running, but goes on reporting expiry until it is stopped.
TEST(UhipTimer, RunsOutOnceItsDurationHasPassed) {
    UhipTimer timer;
    uhip_timer_init(&timer);
    uhip_timer_start(&timer, 0, 5);
    uhip_timer_start(&timer, -5, 5);
    EXPECT_FALSE(uhip_timer_running(&timer));
    // Across the clock's wrap.
    const uint32_t start = 0xFFFFFF00u;
    // The end lies past the wrap, at 744, so the timer has to compare elapsed time and not
    // absolute times.
    uhip_timer_start(&timer, 1000, start);
    EXPECT_FALSE(uhip_timer_expired(&timer, start + 999));
    EXPECT_TRUE(uhip_timer_expired(&timer, start + 1000));
    EXPECT_FALSE(uhip_timer_running(&timer));
    EXPECT_TRUE(uhip_timer_expired(&timer, start + 1001));
    uhip_timer_stop(&timer);
    EXPECT_FALSE(uhip_timer_expired(&timer, start + 5000));
}

}  // namespace
