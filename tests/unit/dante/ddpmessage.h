#pragma once

#include <gtest/gtest.h>

#include "dante/link/bigendian.h"
#include "dante/link/ddp_packet.h"
#include "dante/link/ddp_routing.h"
#include "dante/link/link_result.h"
#include "hexbytes.h"

// Builds one DDP message as the module would send it, field by field, and reads it back.
class DdpMessage {
public:
    DdpMessage(uint16_t opcode, uint16_t requestId, size_t bodySize,
               uint8_t type = kDdpMessageTypeResponse)
        : buffer(1024, 0xEE) {
        EXPECT_EQ(DDP_OK, ddp_packet_init_write(&writer, buffer.data(), buffer.size()));
        ddp_packet_set_type(&writer, type);
        EXPECT_EQ(DDP_OK,
                  ddp_message_begin_with_id(&writer, &message, opcode, requestId, bodySize));
    }

    // A field at a message offset.
    uint8_t* at(size_t offset) { return message.message + offset; }
    void u8(size_t offset, uint8_t value) { *at(offset) = value; }
    void u16(size_t offset, uint16_t value) { storeBe16(at(offset), value); }
    void u32(size_t offset, uint32_t value) { storeBe32(at(offset), value); }
    void bytes(size_t offset, const Bytes& value) {
        std::copy(value.begin(), value.end(), at(offset));
    }
    // A heap string whose offset goes into the field at a message offset.
    void string(size_t field, const char* text) {
        ASSERT_NE(nullptr, ddp_heap_string(&message, at(field), text));
    }
    // A heap item; its offset, or where it lies when no field names it.
    uint16_t item(size_t n, const Bytes& content = {}, size_t field = 0) {
        const uint16_t offset = loadBe16(message.message);
        uint8_t* data = ddp_heap_alloc(&message, field ? at(field) : nullptr, n);
        EXPECT_NE(nullptr, data);
        if (data)
            std::copy(content.begin(), content.end(), data);
        return offset;
    }
    // Changes the message length, as a hostile module might.
    void truncate(size_t length) {
        writer.used = static_cast<uint16_t>(writer.used - loadBe16(message.message) + length);
        u16(0, static_cast<uint16_t>(length));
    }

    const DdpPacketReader& read() {
        EXPECT_EQ(DDP_OK, ddp_packet_init_read(&reader, buffer.data(), writer.used));
        return reader;
    }
    const DdpPacketReader* packet() { return &read(); }
    std::string hex() const { return hexText(buffer.data() + 8, writer.used - 8); }

    Bytes buffer;
    DdpPacketWriter writer;
    DdpMessageWriter message;
    DdpPacketReader reader;
};

// Builds a request into a fresh 504-byte packet; the result and the message bytes.
template <class Build>
std::pair<int, std::string> built(Build build) {
    Bytes buffer(504, 0xEE);
    DdpPacketWriter writer;
    EXPECT_EQ(DDP_OK, ddp_packet_init_write(&writer, buffer.data(), buffer.size()));
    const int result = build(&writer);
    return {result, hexText(buffer.data() + 8, writer.used - 8)};
}

// NETWORK_BASIC parts: interfaces of 20 bytes with one address of 16 bytes each
// (192.168.1.2/24, gateway 192.168.1.1), and DNS servers of 8 bytes.
inline void addInterfaces(DdpMessage& reply, const std::vector<Bytes>& macs) {
    reply.u16(16, static_cast<uint16_t>(macs.size()));
    reply.u16(18, 20);
    const uint16_t at = reply.item(20 * macs.size());
    reply.u16(20, at);
    for (size_t i = 0; i < macs.size(); ++i) {
        const size_t record = at + 20 * i;
        reply.u16(record, static_cast<uint16_t>(0x10 + i));
        reply.u16(record + 2, 2);
        reply.u32(record + 4, 1000);
        reply.bytes(record + 8, macs[i]);
        reply.u16(record + 14, 1);
        reply.u16(record + 16, 16);
        reply.item(16, hexBytes("00 02 00 00 C0 A8 01 02 FF FF FF 00 C0 A8 01 01"), record + 18);
    }
}

inline void addDnsServers(DdpMessage& reply, const std::vector<Bytes>& addresses) {
    reply.u16(22, static_cast<uint16_t>(addresses.size()));
    reply.u16(24, 8);
    const uint16_t at = reply.item(8 * addresses.size());
    reply.u16(26, at);
    for (size_t i = 0; i < addresses.size(); ++i) {
        reply.u16(at + 8 * i, 2);
        reply.bytes(at + 8 * i + 4, addresses[i]);
    }
}

// Rx channel 1 as a module reports it: "ch1" labelled "Left", flags 0x0102, status 9,
// subscribed to X at D, flow 3 slot 1, encoding 24 at 48 kHz, PCM map 1, custom encodings 0x10
// and 0x20. Its offset in the message; the format sub-record's offset in *format.
inline size_t addSubscribedChannel(DdpMessage& reply, uint8_t* list, uint16_t* format) {
    const size_t at =
        ddp_add_rx_channel_record(&reply.message, list, 1, "ch1", "Left") - reply.message.message;
    reply.u16(at + 8, 0x0102);
    reply.u16(at + 16, 0x0009);
    reply.string(at + 20, "X");
    reply.string(at + 22, "D");
    reply.u16(at + 24, 3);
    reply.u16(at + 26, 1);
    *format = reply.item(16, {}, at + 6);
    reply.bytes(*format, hexBytes("00 00 00 18 00 00 BB 80 00 01 00 02"));
    reply.item(8, hexBytes("00 10 00 00 00 20 00 00"), *format + 12);
    return at;
}
