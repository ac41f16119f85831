#pragma once

#include <cstddef>
#include <cstdint>

// UHIP packets: an 8-byte big-endian header (version, reserved, packet length, type, reserved,
// payload offset) and a payload whose layout depends on the type. Writers and readers work over
// caller-owned buffers.

inline constexpr size_t kUhipHeaderSize = 8;

// Packet types.
inline constexpr uint8_t kUhipProtocolControl = 1;
inline constexpr uint8_t kUhipConmonPacketBridge = 2;
inline constexpr uint8_t kUhipUdpPacketBridge = 3;
inline constexpr uint8_t kUhipDanteEvent = 4;
inline constexpr uint8_t kUhipDanteDeviceProtocol = 5;

// Protocol control types.
inline constexpr uint8_t kUhipAckSuccess = 1;
inline constexpr uint8_t kUhipErrorTimeout = 6;

// ConMon bridge channels.
inline constexpr uint16_t kUhipConmonControlChannel = 1;
inline constexpr uint16_t kUhipConmonStatusChannel = 2;
inline constexpr uint16_t kUhipConmonVendorBroadcastChannel = 3;
// UDP bridge channels.
inline constexpr uint16_t kUhipUdpBroadcastChannel = 1;
inline constexpr uint16_t kUhipUdpUnicastChannel = 2;

struct UhipPacketWriter {
    uint8_t* buffer = nullptr;
    uint16_t size = 0;
    // The finished packet's length; 0 until a type writer has run.
    uint16_t written = 0;
};

struct UhipPacketReader {
    // Bytes received.
    uint16_t length = 0;
    const uint8_t* packet = nullptr;
    // The header's version and reserved bytes, as received.
    uint8_t header[2] = {};
};

// Starts a packet in buffer (size bytes; a packet is at most 65535 bytes long): 3 without a
// record or buffer or with size 0, 6 when size is below 8.
int uhip_packet_init_write(UhipPacketWriter* writer, uint8_t* buffer, size_t size);

// The type writers: 3 without a record (or without a payload of n bytes), 5 when the record
// already holds a packet, 6 when the packet does not fit; 0 with the packet length in written.
int uhip_packet_write_protocol_control(UhipPacketWriter* writer, uint8_t controlType);
int uhip_packet_write_conmon_packet_bridge(UhipPacketWriter* writer, uint16_t channel,
                                           const uint8_t* payload, size_t n);
// address is an IPv4 address in host order.
int uhip_packet_write_udp_packet_bridge(UhipPacketWriter* writer, uint16_t channel, uint16_t port,
                                        uint32_t address, const uint8_t* payload, size_t n);
int uhip_packet_write_dante_event(UhipPacketWriter* writer, const uint8_t* payload, size_t n);
// The payload may already lie at the payload offset (the host builds DDP packets in place).
int uhip_packet_write_ddp(UhipPacketWriter* writer, const uint8_t* payload, size_t n);

// Opens a received packet of length bytes: 3 without a record or packet or with length 0; 4
// when the bytes do not hold a header, the header's length is below 8, or it claims more bytes
// than arrived.
int uhip_packet_init_read(UhipPacketReader* reader, const uint8_t* packet, size_t length);
// 3 without a record; the type byte (skipped when type is null).
int uhip_packet_read_get_type(const UhipPacketReader* reader, uint8_t* type);

// The type readers take their fields at the fixed offsets of their type; each fails with 4 for
// another type or a packet too short for its fields, and skips every null output. A payload
// that is empty is handed out as null with length 0.
int uhip_packet_read_protocol_control(const UhipPacketReader* reader, uint8_t* controlType);
int uhip_packet_read_conmon_packet_bridge(const UhipPacketReader* reader, uint16_t* channel,
                                          const uint8_t** payload, size_t* length);
// address in host order.
int uhip_packet_read_udp_packet_bridge(const UhipPacketReader* reader, uint16_t* channel,
                                       uint16_t* port, uint32_t* address, const uint8_t** payload,
                                       size_t* length);
// These two need a payload of at least one byte.
int uhip_packet_read_dante_event(const UhipPacketReader* reader, const uint8_t** payload,
                                 size_t* length);
int uhip_packet_read_ddp(const UhipPacketReader* reader, const uint8_t** payload, size_t* length);

// Names for printing; "?" for any other value.
const char* uhip_packet_type_to_string(int type);
const char* uhip_protocol_control_type_to_string(int controlType);
const char* uhip_conmon_channel_to_string(int channel);
const char* uhip_udp_channel_to_string(int channel);
