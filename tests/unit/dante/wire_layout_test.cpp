// Received records are read field by field at their byte offsets, never through a host
// structure: one with a long, size_t, time_t or pointer in it lays its fields out differently
// on the board's 32-bit ARM than on a 64-bit host, and a cast needs an alignment that a record
// in a receive buffer does not have. These records are laid by hand, every field byte distinct,
// at an odd address; the armhf build runs the same tests (scripts/test --armhf).
#include <gtest/gtest.h>

#include "dante/link/ddp_packet.h"
#include "dante/link/link_result.h"
#include "dante/link/uhip_packet.h"
#include "hexbytes.h"

namespace {

// The record one byte into its buffer.
Bytes atOddAddress(const Bytes& record) {
    return hexBytes("EE") + record;
}

TEST(WireLayout, UhipFieldsAreReadAtTheirOffsets) {
    const Bytes buffer =
        atOddAddress(hexBytes("01 00 00 15 03 00 00 10 00 02 23 28 C0 A8 01 64 A1 B2 C3 D4 E5"));
    const uint8_t* packet = buffer.data() + 1;
    UhipPacketReader reader;
    ASSERT_EQ(DDP_OK, uhip_packet_init_read(&reader, packet, buffer.size() - 1));
    EXPECT_EQ(21, reader.length);
    uint16_t channel = 0, port = 0;
    uint32_t address = 0;
    const uint8_t* payload = nullptr;
    size_t length = 0;
    ASSERT_EQ(DDP_OK, uhip_packet_read_udp_packet_bridge(&reader, &channel, &port, &address,
                                                         &payload, &length));
    EXPECT_EQ(2, channel);
    EXPECT_EQ(9000, port);
    EXPECT_EQ(0xC0A80164u, address);
    EXPECT_EQ(packet + 16, payload);
    EXPECT_EQ(5u, length);
}

TEST(WireLayout, DdpHeadersAreReadAtTheirOffsets) {
    // Packet header, then a message of 24 bytes: opcode 0x1234, a common part of 4 bytes
    // (request id 0x2A5B, status 0x0C0D), a body of 8 and a heap of 4.
    const Bytes buffer =
        atOddAddress(hexBytes("00 08 00 01 10 00 03 00"
                              "00 18 12 34 00 04 00 08 2A 5B 0C 0D"
                              "B1 B2 B3 B4 B5 B6 B7 B8 F1 F2 F3 F4"));
    const uint8_t* bytes = buffer.data() + 1;
    DdpPacketReader packet;
    DdpMessageReader message;
    ASSERT_EQ(DDP_OK, ddp_packet_open_first_message(&packet, &message, bytes, buffer.size() - 1));
    EXPECT_EQ(0x1000, packet.version);
    EXPECT_EQ(8, message.offset);
    EXPECT_EQ(24, message.length);
    EXPECT_EQ(0x1234, message.opcode);
    EXPECT_EQ(4, message.commonSize);
    EXPECT_EQ(8, message.bodySize);
    EXPECT_EQ(4, message.heapSize);
    EXPECT_EQ(bytes + 16, message.common);
    EXPECT_EQ(bytes + 20, message.body);
    EXPECT_EQ("F1 F2 F3 F4", hexText(ddp_message_bytes(&message, 20, 4), 4));
}

}  // namespace
