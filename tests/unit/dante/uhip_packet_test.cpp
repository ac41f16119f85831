/*
 * Checks the packet layout from both sides: the writers against fixed bytes, the readers against
 * the writers, then what each refuses. A packet opens with 8 bytes that hold the total length at
 * offset 2, the type at offset 4 and the payload's offset at 7, with numbers stored high byte
 * first. A writer is bound to a buffer by uhip_packet_init_write and takes one packet. A reader is
 * bound by uhip_packet_init_read, which checks the lengths, while type and fields are checked by
 * the read call for that type.
 */
#include "dante/link/uhip_packet.h"

#include <gtest/gtest.h>

#include "dante/link/link_result.h"
#include "hexbytes.h"

namespace {

// The packet layer carries these bytes unchanged. With the 8 bytes ahead of them they make a total
// of 28, the 0x1C in the expected packets.
const Bytes kDdp20 = hexBytes("00 08 00 01 10 00 02 00 00 0C 11 00 00 04 00 00 00 01 00 00");

// Writes one packet with the given writer into a buffer of size bytes.
template <class Write>
std::pair<int, Bytes> written(size_t size, Write write) {
    // Filled with a value other than zero, so that reserved bytes a writer failed to clear would
    // show in the comparison.
    Bytes buffer(size, 0xEE);
    UhipPacketWriter writer;
    EXPECT_EQ(DDP_OK, uhip_packet_init_write(&writer, buffer.data(), buffer.size()));
    const int result = write(&writer);
    // Cut to what the writer reports, so a wrong count fails the comparison as a wrong byte does.
    buffer.resize(writer.written);
    return {result, buffer};
}

// The lambdas run while the table is being built, so each case already holds its result and bytes
// when the loop starts.
TEST(UhipPacket, WritesGoldenPackets) {
    const Bytes payload21 = nonZeroBytes(21);
    struct Case {
        const char* what;
        std::pair<int, Bytes> got;
        Bytes expected;
    } cases[] = {
        {"acknowledgement",
         written(516, [](auto* w) { return uhip_packet_write_protocol_control(w, 1); }),
         hexBytes("01 00 00 0C 01 00 00 08 01 00 00 00")},
        {"DDP packet of 20 bytes",
         written(516, [](auto* w) { return uhip_packet_write_ddp(w, kDdp20.data(), 20); }),
         hexBytes("01 00 00 1C 05 00 00 08") + kDdp20},
        {"ConMon bridge, channel 2, 21 bytes",
         written(64,
                 [&](auto* w) {
                     // The channel follows the header as 00 02, then two zero bytes, so the
                     // payload starts at 12 and the total is 33, or 0x21.
                     return uhip_packet_write_conmon_packet_bridge(w, 2, payload21.data(), 21);
                 }),
         hexBytes("01 00 00 21 02 00 00 0C 00 02 00 00") + payload21},
        {"UDP bridge to 239.254.50.123:9000",
         written(64,
                 [&](auto* w) {
                     // Port 9000 is stored as 23 28 and the address in reading order, EF FE 32 7B.
                     // The payload starts at 16, which makes 37 in all, or 0x25.
                     return uhip_packet_write_udp_packet_bridge(w, 1, 9000, 0xEFFE327B,
                                                                payload21.data(), 21);
                 }),
         hexBytes("01 00 00 25 03 00 00 10 00 01 23 28 EF FE 32 7B") + payload21},
        {"event of 3 bytes",
         written(16,
                 [](auto* w) {
                     const uint8_t event[] = {7, 8, 9};
                     return uhip_packet_write_dante_event(w, event, 3);
                 }),
         hexBytes("01 00 00 0B 04 00 00 08 07 08 09")},
        {"empty ConMon bridge",
         written(12,
                 [](auto* w) { return uhip_packet_write_conmon_packet_bridge(w, 3, nullptr, 0); }),
         hexBytes("01 00 00 0C 02 00 00 0C 00 03 00 00")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DDP_OK, c.got.first) << c.what;
        EXPECT_EQ(hexText(c.expected), hexText(c.got.second)) << c.what;
    }
}

TEST(UhipPacket, BuildsADdpPacketInPlace) {
    Bytes buffer(516);
    std::copy(kDdp20.begin(), kDdp20.end(), buffer.begin() + 8);
    UhipPacketWriter writer;
    ASSERT_EQ(DDP_OK, uhip_packet_init_write(&writer, buffer.data(), buffer.size()));
    // The payload already lies where the packet wants it, 8 bytes in, so source and destination
    // are the same and the header must not disturb it.
    ASSERT_EQ(DDP_OK, uhip_packet_write_ddp(&writer, buffer.data() + 8, kDdp20.size()));
    EXPECT_EQ(hexText(hexBytes("01 00 00 1C 05 00 00 08") + kDdp20),
              hexText(buffer.data(), writer.written));
}

// A null pointer or a size of 0 is an argument error, while a buffer that exists but cannot hold
// the 8-byte header is out of space.
TEST(UhipPacket, RefusesWhatItCannotWrite) {
    uint8_t buffer[32];
    UhipPacketWriter writer;
    EXPECT_EQ(DDP_ERR_ARGUMENT, uhip_packet_init_write(nullptr, buffer, 32));
    EXPECT_EQ(DDP_ERR_ARGUMENT, uhip_packet_init_write(&writer, nullptr, 32));
    EXPECT_EQ(DDP_ERR_ARGUMENT, uhip_packet_init_write(&writer, buffer, 0));
    EXPECT_EQ(DDP_ERR_NO_SPACE, uhip_packet_init_write(&writer, buffer, 7));

    ASSERT_EQ(DDP_OK, uhip_packet_init_write(&writer, buffer, 8));
    // The buffer holds a bare header, but this packet needs 12 bytes.
    EXPECT_EQ(DDP_ERR_NO_SPACE, uhip_packet_write_protocol_control(&writer, 1));
    EXPECT_EQ(DDP_ERR_ARGUMENT, uhip_packet_write_protocol_control(nullptr, 1));

    ASSERT_EQ(DDP_OK, uhip_packet_init_write(&writer, buffer, 32));
    EXPECT_EQ(DDP_ERR_ARGUMENT, uhip_packet_write_ddp(&writer, nullptr, 4));
    // 8 and 25 make 33, one more than the buffer has; the 24 tried next fill it exactly.
    EXPECT_EQ(DDP_ERR_NO_SPACE, uhip_packet_write_ddp(&writer, buffer, 25));
    // A failed writer leaves the buffer free for another try.
    EXPECT_EQ(DDP_OK, uhip_packet_write_ddp(&writer, buffer + 8, 24));
    // One packet per uhip_packet_init_write: after a success the writer refuses another until it
    // is bound again.
    EXPECT_EQ(kUhipAlreadyWritten, uhip_packet_write_protocol_control(&writer, 1));

    // Counts whose sums would wrap in 16 bits.
    static uint8_t big[0x10010];
    // The writer keeps its size in 16 bits, so a larger buffer counts as 0xFFFF bytes.
    ASSERT_EQ(DDP_OK, uhip_packet_init_write(&writer, big, sizeof big));
    EXPECT_EQ(0xFFFF, writer.size);
    // 8 + 0xFFF8 is 0x10000, which would wrap to 0 and seem to fit. The bridge below comes to 16 +
    // 0xFFF5, which would wrap to 5.
    EXPECT_EQ(DDP_ERR_NO_SPACE, uhip_packet_write_ddp(&writer, big, 0xFFF8));
    EXPECT_EQ(DDP_ERR_NO_SPACE, uhip_packet_write_udp_packet_bridge(&writer, 1, 1, 1, big, 0xFFF5));
    // The largest payload that fits: 8 + 0xFFF7 is exactly 0xFFFF.
    EXPECT_EQ(DDP_OK, uhip_packet_write_ddp(&writer, big + 8, 0xFFF7));
    EXPECT_EQ(0xFFFF, writer.written);
}

// Each payload size is written as each of four types and read back. The fixed channel, port and
// address given to the writers at the end of the loop are the values expected in the switch.
TEST(UhipPacket, ReadsWhatTheWritersWrite) {
    const Bytes payload = nonZeroBytes(40);
    for (size_t n : {0, 1, 21, 40}) {
        auto check = [&](uint8_t type, std::pair<int, Bytes> got) {
            // A failed ASSERT leaves only this lambda, so the other types are still checked.
            ASSERT_EQ(DDP_OK, got.first);
            UhipPacketReader reader;
            ASSERT_EQ(DDP_OK, uhip_packet_init_read(&reader, got.second.data(), got.second.size()));
            uint8_t readType = 0;
            EXPECT_EQ(DDP_OK, uhip_packet_read_get_type(&reader, &readType));
            EXPECT_EQ(type, readType);
            const uint8_t* out = nullptr;
            // Neither 0 nor a size in use, so a reader that does not set the length is noticed
            // even for an empty payload.
            size_t length = 99;
            uint16_t channel = 0, port = 0;
            uint32_t address = 0;
            switch (type) {
                case kUhipConmonPacketBridge:
                    EXPECT_EQ(DDP_OK, uhip_packet_read_conmon_packet_bridge(&reader, &channel, &out,
                                                                            &length));
                    EXPECT_EQ(3, channel);
                    break;
                case kUhipUdpPacketBridge:
                    EXPECT_EQ(DDP_OK, uhip_packet_read_udp_packet_bridge(&reader, &channel, &port,
                                                                         &address, &out, &length));
                    EXPECT_EQ(2, channel);
                    EXPECT_EQ(9000, port);
                    EXPECT_EQ(0xC0A80102u, address);
                    break;
                case kUhipDanteEvent:
                    // The writer accepts an event without data, but the reader calls it malformed.
                    // DDP packets behave the same, while both bridges may be empty.
                    EXPECT_EQ(n ? DDP_OK : DDP_ERR_MALFORMED,
                              uhip_packet_read_dante_event(&reader, &out, &length));
                    break;
                default:
                    EXPECT_EQ(n ? DDP_OK : DDP_ERR_MALFORMED,
                              uhip_packet_read_ddp(&reader, &out, &length));
                    break;
            }
            // After a refused read the outputs are not looked at.
            if (n == 0 && (type == kUhipDanteEvent || type == kUhipDanteDeviceProtocol))
                return;
            EXPECT_EQ(n, length);
            // An empty payload is reported as a null pointer, not as a pointer to the end of the
            // packet.
            EXPECT_EQ(n == 0, out == nullptr);
            if (out) {
                EXPECT_EQ(hexText(payload.data(), n), hexText(out, length));
            }
        };
        check(kUhipConmonPacketBridge, written(64, [&](auto* w) {
                  return uhip_packet_write_conmon_packet_bridge(w, 3, payload.data(), n);
              }));
        check(kUhipUdpPacketBridge, written(64, [&](auto* w) {
                  return uhip_packet_write_udp_packet_bridge(w, 2, 9000, 0xC0A80102, payload.data(),
                                                             n);
              }));
        check(kUhipDanteEvent, written(64, [&](auto* w) {
                  return uhip_packet_write_dante_event(w, payload.data(), n);
              }));
        check(kUhipDanteDeviceProtocol,
              written(64, [&](auto* w) { return uhip_packet_write_ddp(w, payload.data(), n); }));
    }
    auto ack = written(16, [](auto* w) { return uhip_packet_write_protocol_control(w, 6); });
    UhipPacketReader reader;
    ASSERT_EQ(DDP_OK, uhip_packet_init_read(&reader, ack.second.data(), ack.second.size()));
    uint8_t control = 0;
    EXPECT_EQ(DDP_OK, uhip_packet_read_protocol_control(&reader, &control));
    EXPECT_EQ(6, control);
    // Outputs the caller does not want may be null.
    EXPECT_EQ(DDP_OK, uhip_packet_read_protocol_control(&reader, nullptr));
    // The packet is valid but of another type, so the DDP reader refuses it.
    EXPECT_EQ(DDP_ERR_MALFORMED, uhip_packet_read_ddp(&reader, nullptr, nullptr));
}

// The first three cases fail in uhip_packet_init_read, which compares the length field with the
// header size and with what arrived. The others pass it and fail in the reader for their type, on
// a wrong type or too few bytes for its fields.
TEST(UhipPacket, RefusesHostilePackets) {
    struct Case {
        const char* why;
        Bytes packet;
        int initResult;
        int (*read)(const UhipPacketReader*) = nullptr;
        int readResult = DDP_OK;
    } cases[] = {
        {"shorter than its header", hexBytes("01 00 00 05 05"), DDP_ERR_MALFORMED},
        {"length field below the header", hexBytes("01 00 00 07 05 00 00 08"), DDP_ERR_MALFORMED},
        {"length field beyond what arrived", hexBytes("01 00 00 64 01 00 00 08 01 00 00 00"),
         DDP_ERR_MALFORMED},
        {"protocol control without its fields", hexBytes("01 00 00 08 01 00 00 08"), DDP_OK,
         [](const UhipPacketReader* r) { return uhip_packet_read_protocol_control(r, nullptr); },
         DDP_ERR_MALFORMED},
        {"DDP packet of header only", hexBytes("01 00 00 08 05 00 00 08"), DDP_OK,
         [](const UhipPacketReader* r) { return uhip_packet_read_ddp(r, nullptr, nullptr); },
         DDP_ERR_MALFORMED},
        {"ConMon bridge of another type", hexBytes("01 00 00 0C 03 00 00 0C 00 01 00 00"), DDP_OK,
         [](const UhipPacketReader* r) {
             // The packet has the right size and field layout for this reader, so only its type,
             // 03, can make it fail.
             return uhip_packet_read_conmon_packet_bridge(r, nullptr, nullptr, nullptr);
         },
         DDP_ERR_MALFORMED},
        {"UDP bridge shorter than its fields", hexBytes("01 00 00 0C 03 00 00 10 00 01 00 00"),
         DDP_OK,
         [](const UhipPacketReader* r) {
             // 12 bytes arrived, while the fields of this type reach to byte 16.
             return uhip_packet_read_udp_packet_bridge(r, nullptr, nullptr, nullptr, nullptr,
                                                       nullptr);
         },
         DDP_ERR_MALFORMED},
    };
    for (const auto& c : cases) {
        UhipPacketReader reader;
        ASSERT_EQ(c.initResult, uhip_packet_init_read(&reader, c.packet.data(), c.packet.size()))
            << c.why;
        // Cases refused at the start have no read function, as their reader was not set up.
        if (c.read) {
            EXPECT_EQ(c.readResult, c.read(&reader)) << c.why;
        }
    }
    UhipPacketReader reader;
    const uint8_t one = 1;
    // No bytes at all is an argument error, unlike a packet that is too short, which is malformed.
    EXPECT_EQ(DDP_ERR_ARGUMENT, uhip_packet_init_read(&reader, &one, 0));
    EXPECT_EQ(DDP_ERR_ARGUMENT, uhip_packet_init_read(nullptr, &one, 1));
    EXPECT_EQ(DDP_ERR_ARGUMENT, uhip_packet_read_get_type(nullptr, nullptr));
    // Fewer bytes declared than arrived: the received length counts.
    const Bytes longer = hexBytes("01 00 00 0C 02 00 00 0C 00 01 00 00 AA BB");
    // 14 bytes arrived and 12 are declared. With the payload starting at 12, the declared length
    // would leave nothing, but the reader reports the 2 extra bytes.
    ASSERT_EQ(DDP_OK, uhip_packet_init_read(&reader, longer.data(), longer.size()));
    size_t length = 0;
    EXPECT_EQ(DDP_OK, uhip_packet_read_conmon_packet_bridge(&reader, nullptr, nullptr, &length));
    EXPECT_EQ(2u, length);
}

// Values on both sides of the known ranges give "?" and not a null pointer, so the result can be
// printed as it is. The table can hold all four functions because each takes an int and returns a
// C string.
TEST(UhipPacket, NamesTypesControlTypesAndChannels) {
    struct Case {
        const char* (*name)(int);
        int value;
        const char* expected;
    } cases[] = {
        {uhip_packet_type_to_string, 0, "?"},
        {uhip_packet_type_to_string, 1, "PROTOCOL_CONTROL"},
        {uhip_packet_type_to_string, 5, "DANTE_DEVICE_PROTOCOL"},
        {uhip_packet_type_to_string, 6, "?"},
        {uhip_protocol_control_type_to_string, 1, "ACK_SUCCESS"},
        {uhip_protocol_control_type_to_string, 3, "ERROR_MALFORMED_PACKET"},
        {uhip_protocol_control_type_to_string, 6, "ERROR_TIMEOUT"},
        {uhip_protocol_control_type_to_string, 7, "?"},
        {uhip_conmon_channel_to_string, 3, "VENDOR_BROADCAST_CHANNEL"},
        {uhip_conmon_channel_to_string, -1, "?"},
        {uhip_udp_channel_to_string, 2, "UNICAST_CHANNEL"},
        {uhip_udp_channel_to_string, 3, "?"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(c.expected, c.name(c.value)) << c.value;
}

}  // namespace
