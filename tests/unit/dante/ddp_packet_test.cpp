/*
 * Tests the DDP packet layer from both ends. A DdpPacketWriter fills a caller's buffer with an
 * 8-byte header block, then messages made of a header, a common part, a body and a heap whose
 * items are found by 16-bit offsets from the message start. Space is taken in that order, so the
 * message last begun is the one that can grow, and its body must be reserved before heap items.
 * The reader side opens a packet, walks its messages and resolves offsets, refusing what leaves
 * the message. Several tests join the two by reading back what the writer just produced.
 */
#include "dante/link/ddp_packet.h"

#include <gtest/gtest.h>

#include "dante/link/bigendian.h"
#include "dante/link/ddp_fields.h"
#include "dante/link/link_result.h"
#include "hexbytes.h"

namespace {

class DdpWrite : public testing::Test {
protected:
    // The buffer is filled with 0xEE so that a byte the writer should have zeroed shows up in the
    // hex. The 16 bytes past capacity belong to the buffer but are not announced to the writer.
    void start(size_t capacity = 504) {
        buffer.assign(capacity + 16, 0xEE);
        ASSERT_EQ(DDP_OK, ddp_packet_init_write(&writer, buffer.data(), capacity));
    }
    std::string packet() const { return hexText(buffer.data(), writer.used); }
    // Tests pass 8 to skip the packet header; larger values are 8 plus an offset within the
    // message, so 24 shows the first message from its offset 16.
    std::string tail(size_t from) const {
        return hexText(buffer.data() + from, writer.used - from);
    }

    Bytes buffer;
    DdpPacketWriter writer;
    DdpMessageWriter message;
};

TEST_F(DdpWrite, WritesTheHeaderAndARequest) {
    start();
    // Block length 8, block opcode 1, version 0x1000, then the message type at byte 6, still 0
    // because no message has been added.
    EXPECT_EQ("00 08 00 01 10 00 00 00", packet());
    ASSERT_EQ(DDP_OK, ddp_request_begin(&writer, &message, 0x1100, 1));
    EXPECT_EQ(20, writer.used);
    // The first request sets byte 6 to 2. The message is 12 bytes: length, opcode, common size 4,
    // body size 0, request id 1 and status 0.
    EXPECT_EQ("00 08 00 01 10 00 02 00 00 0C 11 00 00 04 00 00 00 01 00 00", packet());
    // One packet holds one message type, so a response is refused after a request, while another
    // request is accepted.
    EXPECT_EQ(DDP_ERR_MALFORMED, ddp_response_begin(&writer, &message, 0x1100, 1));
    EXPECT_EQ(DDP_OK, ddp_request_begin(&writer, &message, 0x1000, 2));

    start();
    ASSERT_EQ(DDP_OK, ddp_response_begin_with_body(&writer, &message, 0x1101, 9, 5, 4));
    EXPECT_EQ("00 08 00 01 10 00 03 00 00 10 11 01 00 04 00 04 00 09 00 05 00 00 00 00", packet());
    EXPECT_EQ(DDP_ERR_MALFORMED, ddp_request_begin(&writer, &message, 0x1100, 1));
    // The flag is bit 0x80 of the type byte: 0x03 becomes 0x83, and type comparisons still see 3.
    ddp_packet_set_flag(&writer);
    EXPECT_EQ(0x83, buffer[6]);
    EXPECT_TRUE(ddp_packet_type_matches(&writer, kDdpMessageTypeResponse));
    EXPECT_FALSE(ddp_packet_type_matches(&writer, kDdpMessageTypeRequest));
}

TEST_F(DdpWrite, WritesTheOtherMessageForms) {
    const uint8_t common[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    struct Case {
        const char* what;
        int (*begin)(DdpPacketWriter*, DdpMessageWriter*, const uint8_t*);
        const char* bytes;
    } cases[] = {
        {"8 raw common bytes",
         [](DdpPacketWriter* w, DdpMessageWriter* m, const uint8_t* c) {
             return ddp_message_begin_with_bytes(w, m, 0x4000, c);
         },
         "00 10 40 00 00 08 00 00 01 02 03 04 05 06 07 08"},
        {"two common words and a body",
         [](DdpPacketWriter* w, DdpMessageWriter* m, const uint8_t*) {
             return ddp_message_begin_with_words(w, m, 0x4001, 0x01020304, 0x0A0B0C0D, 4);
         },
         "00 14 40 01 00 08 00 04 01 02 03 04 0A 0B 0C 0D 00 00 00 00"},
        {"request id and a body, no type",
         [](DdpPacketWriter* w, DdpMessageWriter* m, const uint8_t*) {
             return ddp_message_begin_with_id(w, m, 0x1300, 7, 0);
         },
         "00 0C 13 00 00 04 00 00 00 07 00 00"},
        {"common part of 2 bytes, padded",
         [](DdpPacketWriter* w, DdpMessageWriter* m, const uint8_t*) {
             // Sizes 2 and 2 are stored as given, but each part takes 4 bytes: 8 + 4 + 4 = 16
             // (0x10).
             return ddp_message_begin_with_body(w, m, 0x8005, 2, 2);
         },
         "00 10 80 05 00 02 00 02 00 00 00 00 00 00 00 00"},
    };
    for (const auto& c : cases) {
        start();
        ASSERT_EQ(DDP_OK, c.begin(&writer, &message, common)) << c.what;
        EXPECT_EQ(c.bytes, tail(8)) << c.what;
        EXPECT_EQ(0, buffer[6]) << c.what;
    }
}

TEST_F(DdpWrite, RefusesWhatDoesNotFit) {
    uint8_t small[8];
    // The header needs 8 bytes: 7 is too few, while 0 counts as a bad argument.
    EXPECT_EQ(DDP_ERR_NO_SPACE, ddp_packet_init_write(&writer, small, 7));
    EXPECT_EQ(DDP_ERR_ARGUMENT, ddp_packet_init_write(&writer, small, 0));
    EXPECT_EQ(DDP_ERR_ARGUMENT, ddp_packet_init_write(nullptr, small, 8));
    ASSERT_EQ(DDP_OK, ddp_packet_init_write(&writer, small, 8));
    EXPECT_EQ(DDP_ERR_NO_SPACE, ddp_request_begin(&writer, &message, 0x1100, 1));
    EXPECT_EQ(DDP_ERR_ARGUMENT, ddp_request_begin(&writer, nullptr, 0x1100, 1));

    // 24 bytes leave 4 after the header and a 12-byte request. A refused reservation leaves used
    // as it was, so the caller can go on with a smaller one.
    start(24);
    ASSERT_EQ(DDP_OK, ddp_request_begin(&writer, &message, 0x1100, 1));
    EXPECT_EQ(nullptr, ddp_packet_reserve(&writer, 5));
    EXPECT_EQ(20, writer.used);
    EXPECT_NE(nullptr, ddp_packet_reserve(&writer, 4));
    // Sizes that would wrap a 16-bit length.
    start(0xFFFF);
    EXPECT_EQ(0xFFFF, writer.capacity);
    // Rounded up to a multiple of 4, 0xFFFF becomes 0x10000, which is 0 in 16 bits; 0x10004 would
    // become 4. Sizes therefore have to be checked at full width before they are narrowed.
    EXPECT_EQ(nullptr, ddp_packet_reserve(&writer, 0xFFFF));
    EXPECT_EQ(nullptr, ddp_packet_reserve(&writer, 0x10004));
    EXPECT_EQ(nullptr, ddp_packet_reserve(&writer, static_cast<size_t>(-1)));
    EXPECT_EQ(DDP_ERR_NO_SPACE, ddp_message_begin(&writer, &message, 0x1000, 0xFFFC));
    ASSERT_EQ(DDP_OK, ddp_request_begin(&writer, &message, 0x1000, 1));
    EXPECT_EQ(DDP_ERR_NO_SPACE, ddp_body_reserve(&message, 0xFFF0));
    EXPECT_EQ(nullptr, ddp_heap_alloc(&message, nullptr, 0x10000));
}

TEST_F(DdpWrite, GrowsOnlyTheLastMessageAndReservesTheBodyFirst) {
    start();
    ASSERT_EQ(DDP_OK, ddp_request_begin_with_body(&writer, &message, 0x1000, 1, 6));
    // A body of 6 keeps its size and takes 8 bytes.
    EXPECT_EQ("00 14 10 00 00 04 00 06 00 01 00 00 00 00 00 00 00 00 00 00", tail(8));
    EXPECT_EQ(DDP_ERR_ARGUMENT, ddp_body_reserve(&message, 4));
    DdpMessageWriter second;
    ASSERT_EQ(DDP_OK, ddp_request_begin(&writer, &second, 0x1001, 2));
    // The first message now has another behind it, so growing it would run into the second.
    EXPECT_EQ(nullptr, ddp_message_extend(&message, 4));
    EXPECT_EQ(nullptr, ddp_heap_string(&message, nullptr, "x"));
    EXPECT_NE(nullptr, ddp_heap_string(&second, nullptr, "x"));
    ASSERT_NE(nullptr, ddp_heap_string(&second, nullptr, "y"));
    // The body lies before the heap, so it can't be reserved once a heap item has been added.
    EXPECT_EQ(DDP_ERR_ARGUMENT, ddp_body_reserve(&second, 4));
}

TEST_F(DdpWrite, AppendsHeapItemsWithTheirOffsets) {
    start();
    ASSERT_EQ(DDP_OK, ddp_request_begin_with_body(&writer, &message, 0x1006, 0, 8));
    // Body slots receive the offsets of the items. The heap starts at 12 + 8 = 20 (0x14). "ab"
    // with its terminator is padded to 4 bytes, so the next item is at 24 (0x18), and its five
    // bytes padded to 8 put the third at 32 (0x20).
    uint8_t* body = message.body;
    const uint8_t* text = ddp_heap_string(&message, body, "ab");
    ASSERT_NE(nullptr, text);
    EXPECT_EQ(0x14, loadBe16(body));
    const uint8_t raw[] = {9, 8, 7, 6, 5};
    ASSERT_NE(nullptr, ddp_heap_copy(&message, body + 2, 5, raw));
    EXPECT_EQ(0x18, loadBe16(body + 2));
    ASSERT_NE(nullptr, ddp_heap_alloc_zeroed(&message, body + 4, 2));
    EXPECT_EQ(0x20, loadBe16(body + 4));
    // Absent items store offset 0.
    storeBe16(body + 6, 0xABCD);
    // The slot is filled with 0xABCD first to prove that the call writes the 0 itself. A null
    // return is normal here and doesn't mean that the buffer is full.
    EXPECT_EQ(nullptr, ddp_heap_string(&message, body + 6, nullptr));
    EXPECT_EQ(0, loadBe16(body + 6));
    storeBe16(body + 6, 0xABCD);
    EXPECT_EQ(nullptr, ddp_heap_alloc_zeroed(&message, body + 6, 0));
    EXPECT_EQ(0, loadBe16(body + 6));
    // Padding goes out as zero, whatever the buffer held.
    EXPECT_EQ(
        "00 24 10 06 00 04 00 08 00 00 00 00 00 14 00 18 00 20 00 00 61 62 00 00 09 08 07 06 "
        "05 00 00 00 00 00 00 00",
        tail(8));
}

TEST_F(DdpWrite, CopiesAReceivedMessage) {
    start();
    ASSERT_EQ(DDP_OK, ddp_request_begin(&writer, &message, 0x1100, 1));
    DdpPacketReader reader;
    ASSERT_EQ(DDP_OK, ddp_packet_init_read_written(&reader, &writer));
    DdpMessageReader received;
    ASSERT_EQ(DDP_OK, ddp_packet_read_message(&reader, &received, 0));
    // 28 bytes hold the header and one 12-byte message; the 8 left over are too few for a second
    // copy.
    Bytes copy(28);
    DdpPacketWriter other;
    ASSERT_EQ(DDP_OK, ddp_packet_init_write(&other, copy.data(), copy.size()));
    ASSERT_EQ(DDP_OK, ddp_packet_append_message(&other, &received));
    EXPECT_EQ(tail(8), hexText(copy.data() + 8, 12));
    EXPECT_EQ(DDP_ERR_NO_SPACE, ddp_packet_append_message(&other, &received));
    // A writer on which no packet was started has nothing to read, which has its own result code.
    DdpPacketWriter empty;
    EXPECT_EQ(DDP_ERR_EMPTY, ddp_packet_init_read_written(&reader, &empty));
}

// A packet holding the given messages after a request header.
Bytes packetOf(const Bytes& messages) {
    return hexBytes("00 08 00 01 10 00 02 00") + messages;
}

TEST(DdpRead, WalksTheMessagesOfAPacket) {
    const Bytes packet =
        packetOf(hexBytes("00 0C 11 00 00 04 00 00 00 01 00 00"
                          "00 10 10 06 00 04 00 04 00 00 00 02 00 01 00 00"));
    DdpPacketReader reader;
    ASSERT_EQ(DDP_OK, ddp_packet_init_read(&reader, packet.data(), packet.size()));
    EXPECT_EQ(0x1000, reader.version);
    uint16_t length = 0, opcode = 0;
    ASSERT_EQ(DDP_OK, ddp_packet_read_block_header(&reader, 0, &length, &opcode));
    EXPECT_EQ(8, length);
    EXPECT_EQ(1, opcode);
    uint16_t next = 0;
    // From offset 0 the header block's length leads to 8, the 12-byte message there to 20, and the
    // 16-byte one at 20 to the packet's end, reported as DDP_ERR_END.
    ASSERT_EQ(DDP_OK, ddp_packet_next_block(&reader, &next, 0));
    EXPECT_EQ(8, next);
    ASSERT_EQ(DDP_OK, ddp_packet_next_block(&reader, &next, next));
    EXPECT_EQ(20, next);
    EXPECT_EQ(DDP_ERR_END, ddp_packet_next_block(&reader, &next, next));

    std::vector<std::pair<uint16_t, uint16_t>> seen;
    DdpMessageReader message;
    // Offset 0 stands for the first message after the header block. Stepping by offset plus length
    // ends when the read at the packet's end fails.
    for (size_t offset = 0; ddp_packet_read_message(&reader, &message, offset) == DDP_OK;
         offset = message.offset + message.length) {
        seen.emplace_back(message.opcode, ddp_message_request_id(&message));
        EXPECT_EQ(&reader, message.packet);
    }
    EXPECT_EQ((std::vector<std::pair<uint16_t, uint16_t>>{{0x1100, 1}, {0x1006, 0}}), seen);
    // The failed read that ended the loop left message as it was, so these are the values of the
    // second message.
    EXPECT_EQ(4, message.bodySize);
    EXPECT_EQ(0, message.heapSize);
    EXPECT_EQ(2, ddp_message_status(&message));

    // Open again from its position.
    const DdpMessagePosition position = ddp_message_position(&message);
    DdpPacketReader again;
    DdpMessageReader reopened;
    ASSERT_EQ(DDP_OK, ddp_message_reopen(&again, &reopened, position));
    EXPECT_EQ(0x1006, reopened.opcode);
    EXPECT_EQ(20, reopened.offset);
    ASSERT_EQ(DDP_OK, ddp_packet_open_first_message(&again, &reopened, packet.data(), 20));
    EXPECT_EQ(0x1100, reopened.opcode);
}

TEST(DdpRead, RefusesHostilePacketsAndMessages) {
    struct Case {
        const char* why;
        Bytes packet;
        // init is the result expected from ddp_packet_init_read and open that of reading the first
        // message, which is tried when init succeeds. A header length of 4 fails at once, while 9
        // passes init and is refused when a message is opened.
        int init, open;
    } cases[] = {
        {"a header only", packetOf({}), DDP_OK, DDP_ERR_MALFORMED},
        {"shorter than the header", hexBytes("00 08 00 01"), DDP_ERR_MALFORMED, 0},
        {"header block length below 8", hexBytes("00 04 00 01 10 00 02 00 00 00 00 00"),
         DDP_ERR_MALFORMED, 0},
        {"header block length not a multiple of 4",
         hexBytes("00 09 00 01 10 00 02 00") + hexBytes("00 0C 11 00 00 04 00 00 00 01 00 00"),
         DDP_OK, DDP_ERR_MALFORMED},
        {"message length 10", packetOf(hexBytes("00 0A 11 00 00 04 00 00 00 01 00 00")), DDP_OK,
         DDP_ERR_MALFORMED},
        {"message longer than the packet",
         packetOf(hexBytes("00 10 11 00 00 04 00 00 00 01 00 00")), DDP_OK, DDP_ERR_MALFORMED},
        {"message length 4", packetOf(hexBytes("00 04 11 00 00 00 00 00")), DDP_OK,
         DDP_ERR_MALFORMED},
        {"fewer than 8 bytes left", packetOf(hexBytes("00 0C 11 00")), DDP_OK, DDP_ERR_MALFORMED},
        {"common and body beyond the length",
         packetOf(hexBytes("00 0C 11 00 00 04 00 04 00 01 00 00")), DDP_OK, DDP_ERR_MALFORMED},
        {"body size 6",
         packetOf(hexBytes("00 14 10 00 00 04 00 06 00 01 00 00 00 00 00 00 00 00 00 00")), DDP_OK,
         DDP_ERR_MALFORMED},
        {"body size 6 of MONITOR_TIMER_ACCURACY",
         packetOf(hexBytes("00 14 80 05 00 04 00 06 00 01 00 00 00 00 00 00 00 00 00 00")), DDP_OK,
         DDP_OK},
        {"common size 2", packetOf(hexBytes("00 0C 11 00 00 02 00 00 00 01 00 00")), DDP_OK,
         DDP_ERR_MALFORMED},
    };
    // A message is refused when its parts exceed its length, as with 8 + 4 + 4 = 16 against 12.
    // Body size 6 is refused for opcode 0x1000 but accepted for 0x8005.
    for (const auto& c : cases) {
        DdpPacketReader reader;
        ASSERT_EQ(c.init, ddp_packet_init_read(&reader, c.packet.data(), c.packet.size())) << c.why;
        if (c.init != DDP_OK)
            continue;
        DdpMessageReader message;
        EXPECT_EQ(c.open, ddp_packet_read_message(&reader, &message, 0)) << c.why;
    }
    DdpPacketReader reader;
    const Bytes packet = packetOf(hexBytes("00 0C 11 00 00 04 00 00 00 01 00 00"));
    ASSERT_EQ(DDP_OK, ddp_packet_init_read(&reader, packet.data(), packet.size()));
    DdpMessageReader message;
    // An offset that is not a multiple of 4 is an argument error; offset 20, the end of this
    // packet, is malformed.
    EXPECT_EQ(DDP_ERR_ARGUMENT, ddp_packet_read_message(&reader, &message, 2));
    EXPECT_EQ(DDP_ERR_MALFORMED, ddp_packet_read_message(&reader, &message, 20));
    EXPECT_EQ(DDP_ERR_MALFORMED, ddp_packet_read_block_header(&reader, 16, nullptr, nullptr));
    EXPECT_EQ(DDP_ERR_ARGUMENT, ddp_packet_read_block_header(&reader, 6, nullptr, nullptr));
    EXPECT_EQ(DDP_ERR_ARGUMENT, ddp_packet_init_read(&reader, packet.data(), 0));
    // A block that names itself as its successor.
    const Bytes looping = packetOf(hexBytes("00 00 11 00 00 00 00 00 00 00 00 00"));
    ASSERT_EQ(DDP_OK, ddp_packet_init_read(&reader, looping.data(), looping.size()));
    uint16_t next = 0;
    EXPECT_EQ(DDP_ERR_MALFORMED, ddp_packet_next_block(&reader, &next, 8));
    // A message whose common part holds no request id and status reads them as 0.
    const Bytes bare = packetOf(hexBytes("00 08 11 00 00 00 00 00"));
    ASSERT_EQ(DDP_OK, ddp_packet_init_read(&reader, bare.data(), bare.size()));
    ASSERT_EQ(DDP_OK, ddp_packet_read_message(&reader, &message, 0));
    EXPECT_EQ(0, ddp_message_request_id(&message));
    EXPECT_EQ(0, ddp_message_status(&message));
}

// One message of 32 bytes: body 4 at 12, heap from 16: "ab\0" at 16, then 8 bytes at 20
// whose last byte is not a terminator, then 4 more.
class DdpHeap : public testing::Test {
protected:
    void SetUp() override {
        bytes =
            packetOf(hexBytes("00 20 10 00 00 04 00 04 00 01 00 00 00 10 00 00"
                              "61 62 00 00 41 42 43 44 45 46 47 48 01 02 03 04"));
        ASSERT_EQ(DDP_OK, ddp_packet_init_read(&reader, bytes.data(), bytes.size()));
        ASSERT_EQ(DDP_OK, ddp_packet_read_message(&reader, &message, 0));
    }
    // reader and message point into this buffer, so it has to stay in place and keep its size
    // while they are used.
    Bytes bytes;
    DdpPacketReader reader;
    DdpMessageReader message;
};

TEST_F(DdpHeap, ResolvesOnlyInsideTheMessage) {
    struct Case {
        size_t offset, n;
        bool resolves;
    } cases[] = {
        {0, 1, false},  {4, 4, false},
        {8, 4, false},  {12, 4, true},
        {16, 16, true}, {28, 4, true},
        {28, 5, false}, {32, 0, true},
        {33, 0, false}, {16, static_cast<size_t>(-1), false},
    };
    // Offsets below 12 fall in the message header or common part and don't resolve. 28 + 4 = 32
    // just fits; a length of 0 resolves at the end, 32, but not beyond. The largest size_t shows
    // that the sum must not wrap: 16 plus that value would come out as 15.
    for (const auto& c : cases)
        EXPECT_EQ(c.resolves, ddp_heap_resolve(&message, c.offset, c.n) != nullptr)
            << c.offset << "+" << c.n;
    EXPECT_STREQ("ab", ddp_heap_string_read(&message, 16));
    // Offset 18 is the terminator of "ab", hence an empty string. From 20 to the message's end no
    // byte is zero, so no string is returned.
    EXPECT_STREQ("", ddp_heap_string_read(&message, 18));
    EXPECT_EQ(nullptr, ddp_heap_string_read(&message, 20));
    EXPECT_EQ(nullptr, ddp_heap_string_read(&message, 0));
    EXPECT_EQ(nullptr, ddp_heap_string_read(&message, 4));
}

TEST_F(DdpHeap, ViewsArraysInsideTheMessage) {
    DdpArrayView view;
    struct Case {
        size_t offset, count, stride;
        int result;
    } cases[] = {
        {16, 4, 4, DDP_OK},
        {16, 5, 4, DDP_ERR_MALFORMED},
        {18, 1, 2, DDP_ERR_ARGUMENT},
        {16, 0, 4, DDP_ERR_ARGUMENT},
        {16, 1, 0, DDP_ERR_ARGUMENT},
        // 256 x 256 is 0 in 16 bits.
        {16, 256, 256, DDP_ERR_MALFORMED},
        {16, 0x10001, 1, DDP_ERR_MALFORMED},
        {36, 1, 1, DDP_ERR_MALFORMED},
    };
    // Misaligned offsets, zero counts and zero strides are argument errors; reaching outside the
    // message is malformed. 16 + 4 x 4 ends exactly at 32.
    for (const auto& c : cases)
        EXPECT_EQ(c.result, ddp_array_view(&message, &view, c.offset, c.count, c.stride))
            << c.offset << " " << c.count << "x" << c.stride;
    // The view covers 12 bytes, message offsets 20 to 31. Element 1 is at 24, and the 8 in the
    // next check is the packet header before the message.
    ASSERT_EQ(DDP_OK, ddp_array_view(&message, &view, 20, 3, 4));
    EXPECT_EQ(bytes.data() + 8 + 24, ddp_array_element(&view, 1));
    EXPECT_EQ(nullptr, ddp_array_element(&view, 3));
    // Records at a fixed distance must lie wholly inside the view.
    EXPECT_NE(nullptr, ddp_array_record(&view, 1, 4, 8));
    // The arguments are index, distance and record size: 1 x 4 + 8 = 12 fits the view's 12 bytes,
    // 2 x 4 + 8 = 16 does not, nor do 13 bytes from the start.
    EXPECT_EQ(nullptr, ddp_array_record(&view, 2, 4, 8));
    EXPECT_EQ(nullptr, ddp_array_record(&view, 0, 4, 13));
    const uint16_t strides[][2] = {{1, 1}, {2, 2}, {3, 4}, {5, 8}, {20, 20}, {22, 24}};
    // Sizes 1 and 2 are kept, and the larger ones round up to a multiple of 4: 5 gives 8, 22 gives
    // 24.
    for (const auto& s : strides)
        EXPECT_EQ(s[1], ddp_array_stride(s[0]));
}

TEST_F(DdpWrite, KeepsRangeLists) {
    start();
    DdpRangeListBuilder ranges;
    // The last argument is the list's capacity; 0 makes a list that grows with each added range.
    ASSERT_EQ(DDP_OK, ddp_request_begin_range_list(&writer, &ranges, 0x1303, 4, 0));
    for (uint16_t first : {1, 5, 9})
        ASSERT_EQ(DDP_OK, ddp_range_list_add(&ranges, first, first + 1));
    EXPECT_EQ(
        "00 20 13 03 00 04 00 04 00 04 00 00 00 10 00 00 00 03 00 00 00 01 00 02 00 05 00 06 "
        "00 09 00 0A",
        tail(8));
    DdpPacketReader reader;
    DdpMessageReader read;
    ASSERT_EQ(DDP_OK, ddp_packet_init_read_written(&reader, &writer));
    ASSERT_EQ(DDP_OK, ddp_packet_read_message(&reader, &read, 0));
    EXPECT_EQ(buffer.data() + 24, ddp_range_list_read(&read));
    // Another item after it stops it growing.
    ASSERT_NE(nullptr, ddp_heap_string(&ranges.message, nullptr, "x"));
    EXPECT_EQ(DDP_ERR_NO_SPACE, ddp_range_list_add(&ranges, 11, 12));

    start();
    ASSERT_EQ(DDP_OK, ddp_request_begin_range_list(&writer, &ranges, 0x1303, 4, 2));
    EXPECT_EQ(DDP_OK, ddp_range_list_add(&ranges, 1, 2));
    EXPECT_EQ(DDP_OK, ddp_range_list_add(&ranges, 3, 4));
    EXPECT_EQ(DDP_ERR_NO_SPACE, ddp_range_list_add(&ranges, 5, 6));
    // From message offset 14: two bytes that end the body, count 2, capacity 2, then the pairs. In
    // a growing list the capacity word stays 0.
    EXPECT_EQ("00 00 00 02 00 02 00 01 00 02 00 03 00 04", tail(22));
}

TEST_F(DdpWrite, MergesRanges) {
    struct Case {
        // Pairs of first and last, both inclusive. 1..4 absorbs 5..8 as well as 3..8, since ranges
        // that touch are joined. A last of 0 outlasts a numbered end: 5..0 with 1..4 becomes 1..0.
        // The pair 0..0 adds nothing and succeeds, while 6..5 and 0..5 are refused and leave the
        // list as it was.
        std::vector<std::pair<uint16_t, uint16_t>> added;
        int lastResult;
        const char* list;
    } cases[] = {
        {{{1, 4}, {3, 8}}, DDP_OK, "00 01 00 00 00 01 00 08"},
        {{{1, 4}, {5, 8}}, DDP_OK, "00 01 00 00 00 01 00 08"},
        {{{1, 4}, {10, 12}}, DDP_OK, "00 02 00 00 00 01 00 04 00 0A 00 0C"},
        {{{5, 8}, {1, 4}}, DDP_OK, "00 01 00 00 00 01 00 08"},
        {{{5, 0}, {1, 4}}, DDP_OK, "00 01 00 00 00 01 00 00"},
        {{{5, 8}, {9, 0}}, DDP_OK, "00 01 00 00 00 05 00 00"},
        {{{1, 4}, {0, 0}}, DDP_OK, "00 01 00 00 00 01 00 04"},
        {{{1, 4}, {6, 5}}, DDP_ERR_LIMIT, "00 01 00 00 00 01 00 04"},
        {{{1, 4}, {0, 5}}, DDP_ERR_LIMIT, "00 01 00 00 00 01 00 04"},
    };
    for (const auto& c : cases) {
        start();
        DdpRangeListBuilder ranges;
        ASSERT_EQ(DDP_OK, ddp_request_begin_range_list(&writer, &ranges, 0x1303, 4, 0));
        int result = DDP_OK;
        for (const auto& pair : c.added)
            result = ddp_range_list_merge_add(&ranges, pair.first, pair.second);
        EXPECT_EQ(c.lastResult, result) << c.list;
        EXPECT_EQ(c.list, tail(24)) << c.list;
    }
}

TEST_F(DdpWrite, BuildsAndReadsBodyArrays) {
    start();
    DdpArrayBuilder array;
    ASSERT_EQ(DDP_OK, ddp_request_begin_array(&writer, &array, 0x1309, 3, 2, 1));
    storeBe16(ddp_array_builder_next(&array), 0x1111);
    EXPECT_EQ(nullptr, ddp_array_builder_next(&array));
    // Later appends continue in the padding of the first.
    uint8_t* more = ddp_body_array_append(&array.message, 2);
    // The first element fills 2 of 4 padded bytes, so these two start at offset 22, directly after
    // it. The six bytes are then padded to 8, and the message ends at 28 (0x1C).
    ASSERT_NE(nullptr, more);
    storeBe16(more, 0x2222);
    storeBe16(more + 2, 0x3333);
    EXPECT_EQ("00 1C 13 09 00 04 00 08 00 03 00 00 00 03 00 02 00 14 00 00 11 11 22 22 33 33 00 00",
              tail(8));
    DdpPacketReader reader;
    DdpMessageReader read;
    ASSERT_EQ(DDP_OK, ddp_packet_init_read_written(&reader, &writer));
    ASSERT_EQ(DDP_OK, ddp_packet_read_message(&reader, &read, 0));
    DdpBodyArrayReader elements;
    ASSERT_EQ(DDP_OK, ddp_body_array_read(&read, kDdpBodyOffset, &elements));
    EXPECT_EQ(3, elements.count);
    EXPECT_EQ(0x3333, loadBe16(ddp_body_array_element(&elements, 2)));
    EXPECT_EQ(nullptr, ddp_body_array_element(&elements, 3));
    EXPECT_EQ(DDP_OK, ddp_value_list_read(&read, kDdpBodyOffset, &elements));
    EXPECT_EQ(DDP_ERR_MALFORMED, ddp_body_array_read(&read, 26, &elements));

    // An item after the array stops it growing; counts that wrap 16 bits are refused.
    ASSERT_NE(nullptr, ddp_heap_string(&array.message, nullptr, "x"));
    EXPECT_EQ(nullptr, ddp_body_array_append(&array.message, 1));
    start(0xFFFF);
    ASSERT_EQ(DDP_OK, ddp_request_begin_array(&writer, &array, 0x1309, 3, 8, 1));
    // 0x2000 more elements of 8 bytes take 0x10000 bytes, which is 0 in 16 bits, and 1 + 0xFFFF
    // does the same to the count.
    EXPECT_EQ(nullptr, ddp_body_array_append(&array.message, 0x2000));
    EXPECT_EQ(nullptr, ddp_body_array_append(&array.message, 0xFFFF));
    EXPECT_EQ(DDP_ERR_ARGUMENT, ddp_request_begin_array(&writer, &array, 0x1309, 3, 8, 0));
    EXPECT_EQ(DDP_ERR_ARGUMENT, ddp_request_begin_array(&writer, &array, 0x1309, 3, 0, 1));
}

TEST(DdpRead, RefusesBodyArraysOutsideTheMessage) {
    struct Case {
        const char* why;
        const char* body;
        int result;
    } cases[] = {
        {"no offset", "00 02 00 04 00 00 00 00", DDP_ERR_END},
        {"count 0", "00 00 00 04 00 14 00 00", DDP_ERR_ARGUMENT},
        {"size 0", "00 02 00 00 00 14 00 00", DDP_ERR_ARGUMENT},
        {"past the end", "00 03 00 04 00 14 00 00", DDP_ERR_MALFORMED},
        {"into the header", "00 01 00 04 00 04 00 00", DDP_ERR_MALFORMED},
        {"wrapping product", "01 00 01 00 00 14 00 00", DDP_ERR_MALFORMED},
        {"fits", "00 02 00 04 00 14 00 00", DDP_OK},
    };
    // The body at 12 holds count, element size and offset, and the data fills 20 to 27: 2 x 4
    // bytes fit, 3 x 4 do not. An offset of 0 gives DDP_ERR_END, so a caller can tell an absent
    // array from a bad one.
    for (const auto& c : cases) {
        const Bytes packet = packetOf(hexBytes("00 1C 13 09 00 04 00 08 00 01 00 00") +
                                      hexBytes(c.body) + hexBytes("01 02 03 04 05 06 07 08"));
        DdpPacketReader reader;
        DdpMessageReader message;
        ASSERT_EQ(DDP_OK,
                  ddp_packet_open_first_message(&reader, &message, packet.data(), packet.size()));
        DdpBodyArrayReader array;
        EXPECT_EQ(c.result, ddp_body_array_read(&message, kDdpBodyOffset, &array)) << c.why;
    }
}

TEST_F(DdpWrite, BuildsAndReadsOffsetLists) {
    start();
    ASSERT_EQ(DDP_OK, ddp_response_begin(&writer, &message, 0x1303, 4));
    uint8_t* list = nullptr;
    EXPECT_EQ(DDP_ERR_NO_SPACE, ddp_body_offset_list(&message, &list, 0));
    ASSERT_EQ(DDP_OK, ddp_body_offset_list(&message, &list, 2));
    uint8_t* record = ddp_offset_list_add_item(&message, list, 6);
    ASSERT_NE(nullptr, record);
    // A record starts with its own size, which the reader goes by when it is asked for a record of
    // size 0.
    storeBe16(record, 6);
    ASSERT_NE(nullptr, ddp_offset_list_add_string(&message, list, "abc"));
    EXPECT_EQ(nullptr, ddp_offset_list_add_string(&message, list, "full"));
    // The list at 16 is count 2, capacity 2, then offsets 0x18 and 0x20; the 6-byte record takes 8
    // bytes, so the string lands at 32.
    EXPECT_EQ(
        "00 24 13 03 00 04 00 04 00 04 00 00 00 10 00 00 00 02 00 02 00 18 00 20 00 06 00 00 "
        "00 00 00 00 61 62 63 00",
        tail(8));

    DdpPacketReader reader;
    DdpMessageReader read;
    ASSERT_EQ(DDP_OK, ddp_packet_init_read_written(&reader, &writer));
    ASSERT_EQ(DDP_OK, ddp_packet_read_message(&reader, &read, 0));
    DdpOffsetListView view;
    ASSERT_EQ(DDP_OK, ddp_body_offset_list_view(&read, &view));
    EXPECT_EQ(2, view.count);
    EXPECT_EQ(0x18, ddp_offset_list_entry(&view, 0));
    EXPECT_EQ(0, ddp_offset_list_entry(&view, 2));
    EXPECT_NE(nullptr, ddp_offset_list_record(&view, 0, 0));
    EXPECT_NE(nullptr, ddp_offset_list_record(&view, 1, 4));
    EXPECT_EQ(nullptr, ddp_offset_list_record(&view, 1, 5));
    EXPECT_EQ(DDP_ERR_LIMIT, ddp_offset_list_view(&read, &view, 34));
    EXPECT_EQ(DDP_ERR_LIMIT, ddp_offset_list_view(&read, &view, 0));
}

TEST(DdpRead, ReadsOffsetListEntriesOnlyInsideTheMessage) {
    // The list at 24 claims 5 entries; the message holds 2 of them. The record at 16 says it
    // is 40 bytes long, the one at 20 says 4.
    const Bytes packet =
        packetOf(hexBytes("00 20 13 03 00 04 00 04 00 04 00 00 00 18 00 00"
                          "00 28 00 00 00 04 00 00 00 05 00 05 00 10 00 14"));
    DdpPacketReader reader;
    DdpMessageReader message;
    ASSERT_EQ(DDP_OK,
              ddp_packet_open_first_message(&reader, &message, packet.data(), packet.size()));
    DdpOffsetListView view;
    // A count beyond the message doesn't stop the view from opening. Entries are checked one by
    // one: entry 1 is the last two bytes, and entry 2 would start at 32, past the end, so it reads
    // as 0.
    ASSERT_EQ(DDP_OK, ddp_body_offset_list_view(&message, &view));
    EXPECT_EQ(5, view.count);
    EXPECT_EQ(0x14, ddp_offset_list_entry(&view, 1));
    EXPECT_EQ(0, ddp_offset_list_entry(&view, 2));
    EXPECT_EQ(0, ddp_offset_list_entry(&view, 4));
    EXPECT_EQ(nullptr, ddp_offset_list_record(&view, 0, 0));
    EXPECT_NE(nullptr, ddp_offset_list_record(&view, 1, 0));
    EXPECT_EQ(nullptr, ddp_offset_list_record(&view, 2, 0));
}

TEST_F(DdpWrite, BuildsAndReadsValueLists) {
    start();
    ASSERT_EQ(DDP_OK, ddp_response_begin_with_body(&writer, &message, 0x130D, 4, 0, 8));
    DdpValueListBuilder values;
    ASSERT_EQ(DDP_OK, ddp_value_list_begin(&message, &values, message.body, 3));
    // A value stored straight in an entry reads back as a list of one.
    storeBe16(values.entries, 7);
    uint8_t* slots = ddp_value_list_set(&values, 2, 2);
    ASSERT_NE(nullptr, slots);
    storeBe16(slots, 1);
    storeBe16(slots + 2, 2);
    EXPECT_EQ(nullptr, ddp_value_list_set(&values, 3, 1));

    DdpPacketReader reader;
    DdpMessageReader read;
    ASSERT_EQ(DDP_OK, ddp_packet_init_read_written(&reader, &writer));
    ASSERT_EQ(DDP_OK, ddp_packet_read_message(&reader, &read, 0));
    DdpBodyArrayReader array;
    ASSERT_EQ(DDP_OK, ddp_value_list_read(&read, kDdpBodyOffset, &array));
    const uint8_t* first = nullptr;
    // The result is the number of values: 0 with a null pointer for an entry left alone, and -1
    // for an index out of range.
    EXPECT_EQ(1, ddp_value_list_get(&array, 0, &first));
    EXPECT_EQ(7, loadBe16(first));
    EXPECT_EQ(0, ddp_value_list_get(&array, 1, &first));
    EXPECT_EQ(nullptr, first);
    ASSERT_EQ(2, ddp_value_list_get(&array, 2, &first));
    EXPECT_EQ(2, loadBe16(first + 2));
    EXPECT_EQ(-1, ddp_value_list_get(&array, 3, &first));
    // A list whose count runs past the message.
    Bytes bad(buffer.begin(), buffer.begin() + writer.used);
    // Message offset 0x1C holds the count of entry 2's list. The outer list still opens, and the
    // error shows when that entry is read.
    storeBe16(bad.data() + 8 + 0x1C, 9);
    ASSERT_EQ(DDP_OK, ddp_packet_open_first_message(&reader, &read, bad.data(), bad.size()));
    ASSERT_EQ(DDP_OK, ddp_value_list_read(&read, kDdpBodyOffset, &array));
    EXPECT_EQ(-1, ddp_value_list_get(&array, 2, &first));
}

TEST_F(DdpWrite, PoolsEqualStrings) {
    start();
    ASSERT_EQ(DDP_OK, ddp_request_begin_with_body(&writer, &message, 0x130B, 5, 8));
    DdpStringPoolEntry entries[2];
    DdpStringPool pool{2, 0, entries};
    const uint8_t* a = ddp_string_pool_string(&message, &pool, message.body, "Left");
    const uint8_t* b = ddp_string_pool_string(&message, &pool, message.body + 2, "Left");
    EXPECT_EQ(a, b);
    EXPECT_EQ(loadBe16(message.body), loadBe16(message.body + 2));
    ASSERT_NE(nullptr, ddp_string_pool_string(&message, &pool, message.body + 4, "Right"));
    // The pool is full with two different strings, so a third is refused and its slot is set to 0.
    EXPECT_EQ(nullptr, ddp_string_pool_string(&message, &pool, message.body + 6, "Centre"));
    EXPECT_EQ(0, loadBe16(message.body + 6));
    ASSERT_NE(nullptr, ddp_string_pool_find_nocase(&pool, "RIGHT"));
    EXPECT_EQ(loadBe16(message.body + 4), ddp_string_pool_find_nocase(&pool, "RIGHT")->offset);
    // A prefix is no match, whether the length passed is 0 or 4. The length of 6 below counts the
    // terminator of "Right".
    EXPECT_EQ(nullptr, ddp_string_pool_find(&pool, "Righ", 0));
    EXPECT_EQ(nullptr, ddp_string_pool_find(&pool, "Righ", 4));
    EXPECT_NE(nullptr, ddp_string_pool_find(&pool, "Right", 6));
}

TEST(DdpFields, FillsTheTwoSlotTable) {
    uint8_t table[kDdpInterfaceTableSize] = {};
    EXPECT_EQ(DDP_ERR_ARGUMENT, ddp_interface_table_set(table, 3, 1, 1));
    // Slot 2 is filled first yet lands at byte 12, behind slot 1 at byte 4. A slot holds its
    // number, then the last argument in 16 bits, then the 32-bit value.
    EXPECT_EQ(DDP_OK, ddp_interface_table_set(table, 2, 0x0A0B0C0D, 0));
    EXPECT_EQ(DDP_OK, ddp_interface_table_set(table, 1, 0, 7));
    EXPECT_EQ("00 03 00 08 00 01 00 07 00 00 00 00 00 02 00 00 0A 0B 0C 0D",
              hexText(table, sizeof table));
}

}  // namespace
