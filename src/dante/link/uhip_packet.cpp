/*
 * Writes and parses the packets that frames carry. A writer is set up by uhip_packet_init_write
 * and then takes one type writer: these go through writeHeader, which checks, moves the payload
 * and fills the header, before they add fields of their own. A reader is set up by
 * uhip_packet_init_read, whose length checks the later reads rely on. The type readers go through
 * readType and hand out payloads as pointers into the received bytes, so those bytes must stay
 * unchanged while a payload is in use.
 */
#include "dante/link/uhip_packet.h"

#include <algorithm>
#include <cstring>

#include "dante/link/bigendian.h"
#include "dante/link/link_result.h"

namespace {

constexpr uint8_t kVersion = 1;
// The largest value the header's 16-bit length field can hold.
constexpr size_t kMaxUhipPacket = 0xFFFF;
// Where the type fields of the bridge packets end and their payload begins.
constexpr size_t kConmonPayload = 12;
constexpr size_t kUdpPayload = 16;

// The checks every type writer shares, then the header fields; the caller writes its type
// fields and the payload after it.
int writeHeader(UhipPacketWriter* writer, uint8_t type, size_t payloadOffset, size_t n,
                const uint8_t* payload) {
    if (!writer || !writer->buffer || (n > 0 && !payload))
        return DDP_ERR_ARGUMENT;
    // A set type byte also marks the buffer as taken: uhip_packet_init_write zeroes it and each
    // type writer stores a value from 1 to 5. A copy of the record made before the write is
    // therefore refused too.
    if (writer->written != 0 || writer->buffer[4] != 0)
        return kUhipAlreadyWritten;
    // The first test bounds n before it is added, so the sum in the second cannot wrap.
    if (n > kMaxUhipPacket - payloadOffset || payloadOffset + n > writer->size)
        return DDP_ERR_NO_SPACE;
    const size_t length = payloadOffset + n;
    uint8_t* packet = writer->buffer;
    // The payload first: it may lie in the buffer already, and may be the buffer's own bytes.
    if (n > 0)
        memmove(packet + payloadOffset, payload, n);
    // Clears the type fields between header and payload, so the caller's stores must come after
    // this. With a payload offset of 8 there is nothing to clear.
    memset(packet + kUhipHeaderSize, 0, payloadOffset - kUhipHeaderSize);
    // A ConMon packet with 20 payload bytes gets length 12 + 20 = 32, stored as 00 20, and payload
    // offset 12, stored as 00 0C.
    storeBe16(packet + 2, static_cast<uint32_t>(length));
    packet[4] = type;
    storeBe16(packet + 6, static_cast<uint32_t>(payloadOffset));
    writer->written = static_cast<uint16_t>(length);
    return DDP_OK;
}

// The checks every type reader shares.
int readType(const UhipPacketReader* reader, uint8_t type, size_t minimum) {
    if (!reader || !reader->packet)
        return DDP_ERR_ARGUMENT;
    // Byte 4 can be read before the length is compared because uhip_packet_init_read accepts no
    // packet under 8 bytes.
    if (reader->packet[4] != type || reader->length < minimum)
        return DDP_ERR_MALFORMED;
    return DDP_OK;
}

// offset must not exceed the length, or the subtraction would wrap; the minimum given to readType
// ensures this for each caller. A UDP bridge packet of 16 bytes gives null and 0, one of 20 bytes
// a pointer to byte 16 and 4.
void handOutPayload(const UhipPacketReader* reader, size_t offset, const uint8_t** payload,
                    size_t* length) {
    if (payload)
        *payload = reader->length > offset ? reader->packet + offset : nullptr;
    if (length)
        *length = reader->length - offset;
}

// The named values start at 1, so value 1 takes names[0]; 0 and negative values fail the first
// test before the cast to size_t.
const char* nameOf(int value, const char* const* names, size_t count) {
    return value >= 1 && static_cast<size_t>(value) <= count ? names[value - 1] : "?";
}

}  // namespace

int uhip_packet_init_write(UhipPacketWriter* writer, uint8_t* buffer, size_t size) {
    if (!writer || !buffer || size == 0)
        return DDP_ERR_ARGUMENT;
    if (size < kUhipHeaderSize)
        return DDP_ERR_NO_SPACE;
    writer->buffer = buffer;
    // A larger buffer is capped, not refused, because the size is kept in 16 bits.
    writer->size = static_cast<uint16_t>(std::min(size, kMaxUhipPacket));
    writer->written = 0;
    // Makes the type byte 0, which writeHeader takes as free.
    memset(buffer, 0, kUhipHeaderSize);
    buffer[0] = kVersion;
    return DDP_OK;
}

int uhip_packet_write_protocol_control(UhipPacketWriter* writer, uint8_t controlType) {
    const uint8_t fields[4] = {controlType, 0, 0, 0};
    return writeHeader(writer, kUhipProtocolControl, kUhipHeaderSize, sizeof fields, fields);
}

int uhip_packet_write_conmon_packet_bridge(UhipPacketWriter* writer, uint16_t channel,
                                           const uint8_t* payload, size_t n) {
    const int result = writeHeader(writer, kUhipConmonPacketBridge, kConmonPayload, n, payload);
    // Only on success: after a refusal the buffer may hold an earlier packet, which must stay as
    // it is.
    if (result == DDP_OK)
        storeBe16(writer->buffer + 8, channel);
    return result;
}

int uhip_packet_write_udp_packet_bridge(UhipPacketWriter* writer, uint16_t channel, uint16_t port,
                                        uint32_t address, const uint8_t* payload, size_t n) {
    const int result = writeHeader(writer, kUhipUdpPacketBridge, kUdpPayload, n, payload);
    if (result == DDP_OK) {
        storeBe16(writer->buffer + 8, channel);
        storeBe16(writer->buffer + 10, port);
        storeBe32(writer->buffer + 12, address);
    }
    return result;
}

int uhip_packet_write_dante_event(UhipPacketWriter* writer, const uint8_t* payload, size_t n) {
    return writeHeader(writer, kUhipDanteEvent, kUhipHeaderSize, n, payload);
}

int uhip_packet_write_ddp(UhipPacketWriter* writer, const uint8_t* payload, size_t n) {
    return writeHeader(writer, kUhipDanteDeviceProtocol, kUhipHeaderSize, n, payload);
}

int uhip_packet_init_read(UhipPacketReader* reader, const uint8_t* packet, size_t length) {
    if (!reader || !packet || length == 0)
        return DDP_ERR_ARGUMENT;
    if (length < kUhipHeaderSize || length > kMaxUhipPacket)
        return DDP_ERR_MALFORMED;
    const uint16_t declared = loadBe16(packet + 2);
    // A packet cut short by the link reads as malformed, never as a shorter packet.
    if (declared < kUhipHeaderSize || declared > length)
        return DDP_ERR_MALFORMED;
    // Keeps the received count, not the declared one: with 20 bytes received and 16 declared,
    // payload lengths are counted up to byte 20.
    reader->length = static_cast<uint16_t>(length);
    reader->packet = packet;
    reader->header[0] = packet[0];
    reader->header[1] = packet[1];
    return DDP_OK;
}

int uhip_packet_read_get_type(const UhipPacketReader* reader, uint8_t* type) {
    if (!reader || !reader->packet)
        return DDP_ERR_ARGUMENT;
    if (type)
        *type = reader->packet[4];
    return DDP_OK;
}

int uhip_packet_read_protocol_control(const UhipPacketReader* reader, uint8_t* controlType) {
    // The header plus four payload bytes, the size uhip_packet_write_protocol_control produces;
    // only the first of the four carries a value.
    const int result = readType(reader, kUhipProtocolControl, 12);
    if (result == DDP_OK && controlType)
        *controlType = reader->packet[8];
    return result;
}

int uhip_packet_read_conmon_packet_bridge(const UhipPacketReader* reader, uint16_t* channel,
                                          const uint8_t** payload, size_t* length) {
    const int result = readType(reader, kUhipConmonPacketBridge, kConmonPayload);
    if (result != DDP_OK)
        return result;
    if (channel)
        *channel = loadBe16(reader->packet + 8);
    handOutPayload(reader, kConmonPayload, payload, length);
    return DDP_OK;
}

int uhip_packet_read_udp_packet_bridge(const UhipPacketReader* reader, uint16_t* channel,
                                       uint16_t* port, uint32_t* address, const uint8_t** payload,
                                       size_t* length) {
    const int result = readType(reader, kUhipUdpPacketBridge, kUdpPayload);
    if (result != DDP_OK)
        return result;
    if (channel)
        *channel = loadBe16(reader->packet + 8);
    if (port)
        *port = loadBe16(reader->packet + 10);
    if (address)
        *address = loadBe32(reader->packet + 12);
    handOutPayload(reader, kUdpPayload, payload, length);
    return DDP_OK;
}

int uhip_packet_read_dante_event(const UhipPacketReader* reader, const uint8_t** payload,
                                 size_t* length) {
    // The extra byte makes an empty payload malformed here, so a successful call never hands out a
    // null payload.
    const int result = readType(reader, kUhipDanteEvent, kUhipHeaderSize + 1);
    if (result == DDP_OK)
        handOutPayload(reader, kUhipHeaderSize, payload, length);
    return result;
}

int uhip_packet_read_ddp(const UhipPacketReader* reader, const uint8_t** payload, size_t* length) {
    const int result = readType(reader, kUhipDanteDeviceProtocol, kUhipHeaderSize + 1);
    if (result == DDP_OK)
        handOutPayload(reader, kUhipHeaderSize, payload, length);
    return result;
}

const char* uhip_packet_type_to_string(int type) {
    static const char* const names[] = {"PROTOCOL_CONTROL", "CONMON_PACKET_BRIDGE",
                                        "UDP_PACKET_BRIDGE", "DANTE_EVENT",
                                        "DANTE_DEVICE_PROTOCOL"};
    // The count comes from the array itself, so a name appended to the list is covered without
    // another change.
    return nameOf(type, names, sizeof names / sizeof *names);
}

const char* uhip_protocol_control_type_to_string(int controlType) {
    static const char* const names[] = {
        "ACK_SUCCESS",        "ERROR_OTHER",   "ERROR_MALFORMED_PACKET",
        "ERROR_UNKNOWN_TYPE", "ERROR_NETWORK", "ERROR_TIMEOUT"};
    return nameOf(controlType, names, sizeof names / sizeof *names);
}

const char* uhip_conmon_channel_to_string(int channel) {
    static const char* const names[] = {"CONTROL_CHANNEL", "STATUS_CHANNEL",
                                        "VENDOR_BROADCAST_CHANNEL"};
    return nameOf(channel, names, sizeof names / sizeof *names);
}

const char* uhip_udp_channel_to_string(int channel) {
    static const char* const names[] = {"BROADCAST_CHANNEL", "UNICAST_CHANNEL"};
    return nameOf(channel, names, sizeof names / sizeof *names);
}
