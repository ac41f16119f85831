#pragma once

#include <cstddef>
#include <cstdint>

// DDP packets and messages over caller-owned buffers: a packet writer lays messages into a
// buffer, a message writer fills one message's header, common part, body and heap, and the
// readers validate a received packet and hand out pointers into it without copying. Nothing
// here allocates, prints or blocks; every operation returns a result code of link_result.h or
// a pointer that is null on failure.
//
// Layout: an 8-byte packet header block (length 8, opcode 0x0001, protocol version 0x1000,
// message type byte, reserved), then messages at multiples of 4: length (header included, a
// multiple of 4), opcode, common size, body size, the common part (request id and status for
// requests and responses), the body padded to 4, then the heap. A field naming a heap item
// holds its offset from the message start; offset 0 means absent. All fields are big-endian.

inline constexpr size_t kDdpPacketHeaderSize = 8;
inline constexpr size_t kDdpMessageHeaderSize = 8;
// Where the body of a request or response begins.
inline constexpr size_t kDdpBodyOffset = 12;

inline constexpr uint16_t kDdpPacketHeaderOpcode = 0x0001;
inline constexpr uint16_t kDdpProtocolVersion = 0x1000;

// Message types (bits 0-1 of the header's message type byte).
inline constexpr uint8_t kDdpMessageTypeNone = 0;
inline constexpr uint8_t kDdpMessageTypeRequest = 2;
inline constexpr uint8_t kDdpMessageTypeResponse = 3;

// n rounded up to the 4-byte alignment of blocks, messages and heap items.
inline size_t ddpPadded(size_t n) {
    return (n + 3) & ~static_cast<size_t>(3);
}

struct DdpPacketWriter {
    uint8_t* buffer = nullptr;
    uint16_t capacity = 0;
    // Bytes written; starts at 8 and is always a multiple of 4.
    uint16_t used = 0;
};

struct DdpMessageWriter {
    DdpPacketWriter* packet = nullptr;
    uint8_t* message = nullptr;
    uint8_t* common = nullptr;
    // Null until a body is reserved.
    uint8_t* body = nullptr;
};

struct DdpPacketReader {
    uint16_t length = 0;
    const uint8_t* buffer = nullptr;
    // Recorded from the header, never compared with anything.
    uint16_t version = 0;
};

struct DdpMessageReader {
    // Null when the message was opened directly.
    const DdpPacketReader* packet = nullptr;
    // Offset of the message in its packet.
    uint16_t offset = 0;
    uint16_t length = 0;
    uint16_t opcode = 0;
    uint16_t commonSize = 0;
    uint16_t bodySize = 0;
    uint16_t heapSize = 0;
    const uint8_t* message = nullptr;
    const uint8_t* common = nullptr;
    // Null when the body size is 0.
    const uint8_t* body = nullptr;
};

// count elements of stride bytes, all inside one message.
struct DdpArrayView {
    const DdpMessageReader* message = nullptr;
    uint16_t count = 0;
    uint16_t stride = 0;
    uint16_t total = 0;
    const uint8_t* first = nullptr;
};

// Writer side.

// Starts a packet: 3 without a writer or buffer or with capacity 0, 6 below 8 bytes. A packet
// is at most 65535 bytes; a larger capacity counts as that.
int ddp_packet_init_write(DdpPacketWriter* writer, uint8_t* buffer, size_t capacity);
int ddp_packet_init_request(DdpPacketWriter* writer, uint8_t* buffer, size_t capacity);
int ddp_packet_init_response(DdpPacketWriter* writer, uint8_t* buffer, size_t capacity);
// Reserves n bytes rounded up to 4 at the packet end, cleared, so that no earlier content of
// the buffer goes out in padding or unwritten fields. Null (nothing changed) without room.
uint8_t* ddp_packet_reserve(DdpPacketWriter* writer, size_t n);
// Sets the message type when none is set; true when the packet's type is (now) type.
bool ddp_packet_set_type(DdpPacketWriter* writer, uint8_t type);
// True when the packet has no type yet or has this one.
bool ddp_packet_type_matches(const DdpPacketWriter* writer, uint8_t type);
void ddp_packet_set_flag(DdpPacketWriter* writer);

// Begins a message with a common part of commonSize bytes and no body: 3 without a record, 6
// without room.
int ddp_message_begin(DdpPacketWriter* writer, DdpMessageWriter* message, uint16_t opcode,
                      size_t commonSize);
int ddp_message_begin_with_body(DdpPacketWriter* writer, DdpMessageWriter* message, uint16_t opcode,
                                size_t commonSize, size_t bodySize);
// Common part of 4 bytes: the request id and status 0; then a body. Sets no message type.
int ddp_message_begin_with_id(DdpPacketWriter* writer, DdpMessageWriter* message, uint16_t opcode,
                              uint16_t requestId, size_t bodySize);
// Common part of 8 bytes made of two 32-bit values; then a body.
int ddp_message_begin_with_words(DdpPacketWriter* writer, DdpMessageWriter* message,
                                 uint16_t opcode, uint32_t first, uint32_t second, size_t bodySize);
// Common part of 8 bytes copied from common; no body.
int ddp_message_begin_with_bytes(DdpPacketWriter* writer, DdpMessageWriter* message,
                                 uint16_t opcode, const uint8_t* common);
// Request or response messages (common part: request id, status). 4 when the packet already
// holds messages of the other type.
int ddp_request_begin(DdpPacketWriter* writer, DdpMessageWriter* message, uint16_t opcode,
                      uint16_t requestId);
int ddp_response_begin(DdpPacketWriter* writer, DdpMessageWriter* message, uint16_t opcode,
                       uint16_t requestId);
int ddp_request_begin_with_body(DdpPacketWriter* writer, DdpMessageWriter* message, uint16_t opcode,
                                uint16_t requestId, size_t bodySize);
int ddp_response_begin_with_body(DdpPacketWriter* writer, DdpMessageWriter* message,
                                 uint16_t opcode, uint16_t requestId, uint16_t status,
                                 size_t bodySize);

// Grows the message by n bytes rounded up to 4 at the packet end; only the packet's last
// message can grow. The new bytes, or null.
uint8_t* ddp_message_extend(DdpMessageWriter* message, size_t n);
// Reserves the body (n bytes, padded to 4) right after the common part: once, before any heap
// item. 3 without a packet or out of that order, 6 without room.
int ddp_body_reserve(DdpMessageWriter* message, size_t n);

// Heap items. Each appends n bytes (padded to 4) to the message, stores the item's offset
// big-endian into offsetField when one is given, and returns the item. On any failure (no
// writer, n of 0, no room) the offset field gets 0 and the result is null.
uint8_t* ddp_heap_alloc(DdpMessageWriter* message, uint8_t* offsetField, size_t n);
uint8_t* ddp_heap_alloc_zeroed(DdpMessageWriter* message, uint8_t* offsetField, size_t n);
uint8_t* ddp_heap_copy(DdpMessageWriter* message, uint8_t* offsetField, size_t n,
                       const void* source);
// The text with its terminator; a null text stores offset 0.
uint8_t* ddp_heap_string(DdpMessageWriter* message, uint8_t* offsetField, const char* text);

// Copies a whole received message to the end of the packet: 3 without records, 6 without room.
int ddp_packet_append_message(DdpPacketWriter* writer, const DdpMessageReader* message);

// Reader side.

// Opens a received packet: 3 without a reader or buffer or with length 0 (or above 65535), 4
// when the bytes do not hold the 8-byte header or its block length is below 8.
int ddp_packet_init_read(DdpPacketReader* reader, const uint8_t* buffer, size_t length);
// Opens a reader on a packet just built: 41 when the writer holds nothing.
int ddp_packet_init_read_written(DdpPacketReader* reader, const DdpPacketWriter* writer);
// The block header at offset: 3 without a reader or for an offset not a multiple of 4, 4 when
// offset + 4 is not below the packet length.
int ddp_packet_read_block_header(const DdpPacketReader* reader, size_t offset, uint16_t* length,
                                 uint16_t* opcode);
// The start of the block after the one at offset: 4 for a block shorter than its own header
// or, at offset 0, one that is not the packet header; 11 when no further block fits.
int ddp_packet_next_block(const DdpPacketReader* reader, uint16_t* next, size_t offset);
int ddp_packet_first_message_offset(DdpPacketReader* reader, uint16_t* offset,
                                    const uint8_t* buffer, size_t length);
int ddp_packet_open_first_message(DdpPacketReader* reader, DdpMessageReader* message,
                                  const uint8_t* buffer, size_t length);
// Opens the message at offset (offset 0 means the first message, after the packet header): 3
// without records or for an offset not a multiple of 4, 4 when nothing of the packet is left
// there or the message does not open.
int ddp_packet_read_message(const DdpPacketReader* reader, DdpMessageReader* message,
                            size_t offset);
// Validates the message at start with available bytes: 3 without records or bytes, 4 when its
// header, lengths or alignment are wrong or it runs past the available bytes.
int ddp_message_open(DdpMessageReader* message, const uint8_t* start, size_t available);

// Where a message lies, to open it again later while its buffer is unchanged.
struct DdpMessagePosition {
    const uint8_t* buffer = nullptr;
    uint16_t length = 0;
    uint16_t offset = 0;
};
DdpMessagePosition ddp_message_position(const DdpMessageReader* message);
int ddp_message_reopen(DdpPacketReader* reader, DdpMessageReader* message,
                       const DdpMessagePosition& position);

// The common part's request id and status; 0 for a message whose common part cannot hold them.
uint16_t ddp_message_request_id(const DdpMessageReader* message);
uint16_t ddp_message_status(const DdpMessageReader* message);

// n bytes at a heap offset, or null: offset 0, a message without a body, an offset before the
// body, or bytes past the message end.
const uint8_t* ddp_heap_resolve(const DdpMessageReader* message, size_t offset, size_t n);
// A terminated string at a heap offset, or null (also when no terminator lies in the message).
const char* ddp_heap_string_read(const DdpMessageReader* message, size_t offset);

// The element size that an array's declared size gives: 1 and 2 stay, others round up to 4.
uint16_t ddp_array_stride(uint16_t declaredSize);
// count elements of stride bytes at a message offset: 3 without records, for a count or stride
// of 0 or an offset not a multiple of 4; 4 when they run past the message end.
int ddp_array_view(const DdpMessageReader* message, DdpArrayView* view, size_t offset, size_t count,
                   size_t stride);
// Element index, or null when index is not below the count.
const uint8_t* ddp_array_element(const DdpArrayView* view, size_t index);
// A record of size bytes at distance apart, index records into a validated view; null unless
// the whole record lies inside the view.
const uint8_t* ddp_array_record(const DdpArrayView* view, size_t index, size_t distance,
                                size_t size);

// Fields at a message offset, big-endian; 0 (or null) when they do not lie in the message.
uint8_t ddp_message_u8(const DdpMessageReader* message, size_t offset);
uint16_t ddp_message_u16(const DdpMessageReader* message, size_t offset);
uint32_t ddp_message_u32(const DdpMessageReader* message, size_t offset);
// n raw bytes at offset.
const uint8_t* ddp_message_bytes(const DdpMessageReader* message, size_t offset, size_t n);
// The string named by the 16-bit heap offset in the field at fieldOffset.
const char* ddp_message_string(const DdpMessageReader* message, size_t fieldOffset);

// The shared start of every per-opcode reader: 3 without a packet reader or for an offset not
// below the packet length, the failure of ddp_packet_read_message, 4 for another opcode or a
// message shorter than minLength.
int ddp_read_message_of(const DdpPacketReader* packet, size_t offset, uint16_t opcode,
                        size_t minLength, DdpMessageReader* message);
