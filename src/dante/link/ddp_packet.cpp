/*
 * Writes and reads packets made of a header block followed by messages, each with a header, a
 * common part, a body and a heap of variable-sized items. A writer is initialised over the
 * caller's buffer, then each message is begun, given its body and extended with heap items before
 * the next begins, since only the last message can grow. Reading goes from the packet to a block
 * offset to a message reader, whose accessors check bounds against the message length. Readers and
 * writers point into the caller's buffer and copy none of it, so it must outlive them.
 */
#include "dante/link/ddp_packet.h"

#include <algorithm>
#include <cstring>

#include "dante/link/bigendian.h"
#include "dante/link/link_result.h"

namespace {

// Lengths and offsets are stored in 16 bits, which caps both a packet and a message at 65535
// bytes.
constexpr size_t kMaxDdpPacket = 0xFFFF;
// Both masks apply to byte 6 of the packet header: the low two bits hold the message type, the top
// bit a flag.
constexpr uint8_t kTypeBits = 0x03;
constexpr uint8_t kFlagBit = 0x80;
// The one opcode whose common and body sizes need not be multiples of 4.
constexpr uint16_t kTimerAccuracyOpcode = 0x8005;
// Where a request's or response's common part ends: request id and status.
constexpr size_t kIdAndStatus = 4;

// The running length is kept in the message's own header in the buffer, so it is right at every
// stage of writing.
uint16_t messageLength(const DdpMessageWriter* message) {
    return loadBe16(message->message);
}

// Starts a message whose common part is request id and status; the status stays 0 unless the
// caller fills it in.
int beginTyped(DdpPacketWriter* writer, DdpMessageWriter* message, uint8_t type, uint16_t opcode,
               uint16_t requestId) {
    if (!writer || !message)
        return DDP_ERR_ARGUMENT;
    // Done before the message is begun, so a packet already typed otherwise is refused without
    // gaining a half-written message.
    if (!ddp_packet_set_type(writer, type))
        return DDP_ERR_MALFORMED;
    const int result = ddp_message_begin(writer, message, opcode, kIdAndStatus);
    if (result == DDP_OK)
        storeBe16(message->common, requestId);
    return result;
}

}  // namespace

// Buffers too small for the header are refused, and bytes beyond the header are left as they are
// until reserved. The type bits start at 0, which means that no type has been chosen yet.
int ddp_packet_init_write(DdpPacketWriter* writer, uint8_t* buffer, size_t capacity) {
    if (!writer || !buffer || capacity == 0)
        return DDP_ERR_ARGUMENT;
    if (capacity < kDdpPacketHeaderSize)
        return DDP_ERR_NO_SPACE;
    writer->buffer = buffer;
    // Clamped before the cast: a capacity of 65536 would otherwise become 0.
    writer->capacity = static_cast<uint16_t>(std::min(capacity, kMaxDdpPacket));
    writer->used = kDdpPacketHeaderSize;
    // This is the length of the header block alone. The size of the whole packet is kept in
    // writer->used.
    storeBe16(buffer, kDdpPacketHeaderSize);
    storeBe16(buffer + 2, kDdpPacketHeaderOpcode);
    storeBe16(buffer + 4, kDdpProtocolVersion);
    buffer[6] = 0;
    buffer[7] = 0;
    return DDP_OK;
}

// Setting the type cannot fail here, because initialising has just cleared the type bits.
int ddp_packet_init_request(DdpPacketWriter* writer, uint8_t* buffer, size_t capacity) {
    const int result = ddp_packet_init_write(writer, buffer, capacity);
    if (result == DDP_OK)
        ddp_packet_set_type(writer, kDdpMessageTypeRequest);
    return result;
}

int ddp_packet_init_response(DdpPacketWriter* writer, uint8_t* buffer, size_t capacity) {
    const int result = ddp_packet_init_write(writer, buffer, capacity);
    if (result == DDP_OK)
        ddp_packet_set_type(writer, kDdpMessageTypeResponse);
    return result;
}

// The single place where the packet grows. It returns null and changes nothing when the padded
// size does not fit. A request for 0 bytes succeeds and returns the current end.
uint8_t* ddp_packet_reserve(DdpPacketWriter* writer, size_t n) {
    if (!writer || !writer->buffer || writer->used > writer->capacity)
        return nullptr;
    const size_t room = writer->capacity - writer->used;
    // n is compared first, so a huge n is refused before the padding could wrap it round to a
    // small number.
    if (n > room || ddpPadded(n) > room)
        return nullptr;
    uint8_t* start = writer->buffer + writer->used;
    // Clearing covers the padding too, so old buffer contents are not sent and fields left unset
    // read as 0.
    memset(start, 0, ddpPadded(n));
    writer->used = static_cast<uint16_t>(writer->used + ddpPadded(n));
    return start;
}

// The type can be chosen once: the first non-zero type sticks, and later calls only report whether
// theirs agrees. All messages in a packet thus share one type.
bool ddp_packet_set_type(DdpPacketWriter* writer, uint8_t type) {
    if (!writer || !writer->buffer)
        return false;
    uint8_t& typeByte = writer->buffer[6];
    if ((typeByte & kTypeBits) == 0)
        typeByte = static_cast<uint8_t>(typeByte | (type & kTypeBits));
    return (typeByte & kTypeBits) == (type & kTypeBits);
}

// Tells whether ddp_packet_set_type would accept a non-zero type, without choosing it.
bool ddp_packet_type_matches(const DdpPacketWriter* writer, uint8_t type) {
    if (!writer || !writer->buffer)
        return false;
    const uint8_t current = writer->buffer[6] & kTypeBits;
    return current == 0 || current == (type & kTypeBits);
}

void ddp_packet_set_flag(DdpPacketWriter* writer) {
    if (writer && writer->buffer)
        writer->buffer[6] |= kFlagBit;
}

// Writes the header and reserves the common part, after which the message is valid with no body.
// Any earlier message in the packet can no longer grow.
int ddp_message_begin(DdpPacketWriter* writer, DdpMessageWriter* message, uint16_t opcode,
                      size_t commonSize) {
    if (!writer || !message)
        return DDP_ERR_ARGUMENT;
    // Keeps the sum of header and common size from wrapping in the reservation below.
    if (commonSize > kMaxDdpPacket - kDdpMessageHeaderSize)
        return DDP_ERR_NO_SPACE;
    uint8_t* start = ddp_packet_reserve(writer, kDdpMessageHeaderSize + commonSize);
    if (!start)
        return DDP_ERR_NO_SPACE;
    // The length counts the padding, while the common-size field keeps the size as requested.
    storeBe16(start, static_cast<uint32_t>(kDdpMessageHeaderSize + ddpPadded(commonSize)));
    storeBe16(start + 2, opcode);
    storeBe16(start + 4, static_cast<uint32_t>(commonSize));
    storeBe16(start + 6, 0);
    message->packet = writer;
    message->message = start;
    message->common = start + kDdpMessageHeaderSize;
    // Null marks the body as not yet reserved, which ddp_body_reserve relies on.
    message->body = nullptr;
    return DDP_OK;
}

// If the common part fits but the body does not, the call fails with the message already begun in
// the packet. The same holds for the other variants that take a body size.
int ddp_message_begin_with_body(DdpPacketWriter* writer, DdpMessageWriter* message, uint16_t opcode,
                                size_t commonSize, size_t bodySize) {
    const int result = ddp_message_begin(writer, message, opcode, commonSize);
    return result == DDP_OK ? ddp_body_reserve(message, bodySize) : result;
}

// Unlike ddp_request_begin, this neither sets nor checks the packet's type.
int ddp_message_begin_with_id(DdpPacketWriter* writer, DdpMessageWriter* message, uint16_t opcode,
                              uint16_t requestId, size_t bodySize) {
    const int result = ddp_message_begin(writer, message, opcode, kIdAndStatus);
    if (result != DDP_OK)
        return result;
    storeBe16(message->common, requestId);
    return ddp_body_reserve(message, bodySize);
}

int ddp_message_begin_with_words(DdpPacketWriter* writer, DdpMessageWriter* message,
                                 uint16_t opcode, uint32_t first, uint32_t second,
                                 size_t bodySize) {
    const int result = ddp_message_begin(writer, message, opcode, 8);
    if (result != DDP_OK)
        return result;
    storeBe32(message->common, first);
    storeBe32(message->common + 4, second);
    return ddp_body_reserve(message, bodySize);
}

// Exactly 8 bytes are read from common. No body is reserved; the caller adds one if needed.
int ddp_message_begin_with_bytes(DdpPacketWriter* writer, DdpMessageWriter* message,
                                 uint16_t opcode, const uint8_t* common) {
    if (!common)
        return DDP_ERR_ARGUMENT;
    const int result = ddp_message_begin(writer, message, opcode, 8);
    if (result == DDP_OK)
        memcpy(message->common, common, 8);
    return result;
}

int ddp_request_begin(DdpPacketWriter* writer, DdpMessageWriter* message, uint16_t opcode,
                      uint16_t requestId) {
    return beginTyped(writer, message, kDdpMessageTypeRequest, opcode, requestId);
}

int ddp_response_begin(DdpPacketWriter* writer, DdpMessageWriter* message, uint16_t opcode,
                       uint16_t requestId) {
    return beginTyped(writer, message, kDdpMessageTypeResponse, opcode, requestId);
}

int ddp_request_begin_with_body(DdpPacketWriter* writer, DdpMessageWriter* message, uint16_t opcode,
                                uint16_t requestId, size_t bodySize) {
    const int result = ddp_request_begin(writer, message, opcode, requestId);
    return result == DDP_OK ? ddp_body_reserve(message, bodySize) : result;
}

// The status follows the request id, at byte 2 of the common part.
int ddp_response_begin_with_body(DdpPacketWriter* writer, DdpMessageWriter* message,
                                 uint16_t opcode, uint16_t requestId, uint16_t status,
                                 size_t bodySize) {
    const int result = ddp_response_begin(writer, message, opcode, requestId);
    if (result != DDP_OK)
        return result;
    storeBe16(message->common + 2, status);
    return ddp_body_reserve(message, bodySize);
}

// Appends n bytes to the message and keeps its length field in step with the packet. The buffer
// does not move, so pointers to the common part, the body and earlier items stay valid.
uint8_t* ddp_message_extend(DdpMessageWriter* message, size_t n) {
    if (!message || !message->packet || !message->message || !message->packet->buffer)
        return nullptr;
    const DdpPacketWriter* writer = message->packet;
    const size_t length = messageLength(message);
    // Growing any other message would overwrite the one after it.
    if (message->message + length != writer->buffer + writer->used)
        return nullptr;
    // The first test keeps the sum in the second from wrapping; the second keeps the length within
    // its 16-bit field.
    if (n > kMaxDdpPacket || length + ddpPadded(n) > kMaxDdpPacket)
        return nullptr;
    // The length is updated only once the space is secured, so a failed extension leaves the
    // message intact.
    uint8_t* added = ddp_packet_reserve(message->packet, n);
    if (added)
        storeBe16(message->message, static_cast<uint32_t>(length + ddpPadded(n)));
    return added;
}

int ddp_body_reserve(DdpMessageWriter* message, size_t n) {
    if (!message || !message->packet || !message->message)
        return DDP_ERR_ARGUMENT;
    // With a body or heap item present, the length exceeds header plus common part, and the call
    // is refused.
    const size_t commonSize = loadBe16(message->message + 4);
    // The body lies right after the common part: reserved once, before any heap item.
    if (message->body || messageLength(message) != kDdpMessageHeaderSize + ddpPadded(commonSize))
        return DDP_ERR_ARGUMENT;
    uint8_t* body = ddp_message_extend(message, n);
    if (!body)
        return DDP_ERR_NO_SPACE;
    message->body = body;
    // The size is stored as requested, without the padding that the message length includes.
    storeBe16(message->message + 6, static_cast<uint32_t>(n));
    return DDP_OK;
}

// Adds an item at the end of the message and stores its offset, counted from the start of the
// message, in offsetField. In a 36-byte message an 8-byte item gets offset 36 and the length
// becomes 44. The body has to be reserved first, since afterwards ddp_body_reserve refuses.
uint8_t* ddp_heap_alloc(DdpMessageWriter* message, uint8_t* offsetField, size_t n) {
    uint8_t* item = nullptr;
    uint16_t offset = 0;
    if (message && message->message && n > 0) {
        // Read before extending: the old end of the message is where the new item starts.
        const uint16_t length = messageLength(message);
        item = ddp_message_extend(message, n);
        if (item)
            offset = length;
    }
    // Written on failure as well, because an offset of 0 stands for no item when the message is
    // read.
    if (offsetField)
        storeBe16(offsetField, offset);
    return item;
}

uint8_t* ddp_heap_alloc_zeroed(DdpMessageWriter* message, uint8_t* offsetField, size_t n) {
    // Reserved bytes are always cleared.
    return ddp_heap_alloc(message, offsetField, n);
}

// A null source is turned into size 0, which stores offset 0 and returns null instead of copying.
uint8_t* ddp_heap_copy(DdpMessageWriter* message, uint8_t* offsetField, size_t n,
                       const void* source) {
    uint8_t* item = ddp_heap_alloc(message, offsetField, source ? n : 0);
    if (item)
        memcpy(item, source, n);
    return item;
}

// The terminator is stored too, since ddp_heap_string_read rejects text without one. An empty text
// still takes an item and gets a real offset; only a null text gives offset 0. Null comes back
// both for a null text and for lack of room.
uint8_t* ddp_heap_string(DdpMessageWriter* message, uint8_t* offsetField, const char* text) {
    return ddp_heap_copy(message, offsetField, text ? strlen(text) + 1 : 0, text);
}

// A plain byte copy is enough because the offsets inside a message count from its own start. The
// packet's type is not touched.
int ddp_packet_append_message(DdpPacketWriter* writer, const DdpMessageReader* message) {
    if (!writer || !message || !message->message)
        return DDP_ERR_ARGUMENT;
    uint8_t* copy = ddp_packet_reserve(writer, message->length);
    if (!copy)
        return DDP_ERR_NO_SPACE;
    memcpy(copy, message->message, message->length);
    return DDP_OK;
}

// Checks only that a header block is present. The version is recorded but not compared, and the
// messages are checked when they are opened.
int ddp_packet_init_read(DdpPacketReader* reader, const uint8_t* buffer, size_t length) {
    if (!reader || !buffer || length == 0 || length > kMaxDdpPacket)
        return DDP_ERR_ARGUMENT;
    if (length < kDdpPacketHeaderSize || loadBe16(buffer) < kDdpPacketHeaderSize)
        return DDP_ERR_MALFORMED;
    reader->length = static_cast<uint16_t>(length);
    reader->buffer = buffer;
    reader->version = loadBe16(buffer + 4);
    return DDP_OK;
}

// The reader sees the packet as it stands now; messages written later lie beyond its length.
int ddp_packet_init_read_written(DdpPacketReader* reader, const DdpPacketWriter* writer) {
    if (!reader || !writer)
        return DDP_ERR_ARGUMENT;
    if (!writer->buffer || writer->used < kDdpPacketHeaderSize)
        return DDP_ERR_EMPTY;
    return ddp_packet_init_read(reader, writer->buffer, writer->used);
}

int ddp_packet_read_block_header(const DdpPacketReader* reader, size_t offset, uint16_t* length,
                                 uint16_t* opcode) {
    if (!reader || !reader->buffer || offset % 4 != 0)
        return DDP_ERR_ARGUMENT;
    // More than 4 bytes must remain, so both header words can be read.
    if (offset >= reader->length || reader->length - offset <= 4)
        return DDP_ERR_MALFORMED;
    if (length)
        *length = loadBe16(reader->buffer + offset);
    if (opcode)
        *opcode = loadBe16(reader->buffer + offset + 2);
    return DDP_OK;
}

// Steps over the block at offset. For a 20-byte block at offset 8 the next one starts at 28: in a
// 40-byte packet that is returned, in a 28-byte packet the result is DDP_ERR_END. A loop over
// messages ends on that code and treats others as errors.
int ddp_packet_next_block(const DdpPacketReader* reader, uint16_t* next, size_t offset) {
    uint16_t length = 0;
    uint16_t opcode = 0;
    const int result = ddp_packet_read_block_header(reader, offset, &length, &opcode);
    if (result != DDP_OK)
        return result;
    // A block shorter than its header would name itself as the next one.
    if (length < 4 || (offset == 0 && opcode != kDdpPacketHeaderOpcode))
        return DDP_ERR_MALFORMED;
    const size_t start = offset + ddpPadded(length);
    // Leftovers of 4 bytes or fewer cannot hold a block and count as the end.
    if (start + 4 >= reader->length)
        return DDP_ERR_END;
    if (next)
        *next = static_cast<uint16_t>(start);
    return DDP_OK;
}

// A packet with a header and no message gives DDP_ERR_END, and offset is then left unset.
int ddp_packet_first_message_offset(DdpPacketReader* reader, uint16_t* offset,
                                    const uint8_t* buffer, size_t length) {
    const int result = ddp_packet_init_read(reader, buffer, length);
    return result == DDP_OK ? ddp_packet_next_block(reader, offset, 0) : result;
}

// The message keeps a pointer to the reader, so the reader must live at least as long as the
// message.
int ddp_packet_open_first_message(DdpPacketReader* reader, DdpMessageReader* message,
                                  const uint8_t* buffer, size_t length) {
    uint16_t offset = 0;
    const int result = ddp_packet_first_message_offset(reader, &offset, buffer, length);
    return result == DDP_OK ? ddp_packet_read_message(reader, message, offset) : result;
}

// Opens the message at offset, which has to be a multiple of 4. On failure after the argument
// checks, the message keeps its previous contents.
int ddp_packet_read_message(const DdpPacketReader* reader, DdpMessageReader* message,
                            size_t offset) {
    if (!reader || !reader->buffer || !message || offset % 4 != 0)
        return DDP_ERR_ARGUMENT;
    // Offset 0 names the packet header, so it is taken to mean the first message, which begins
    // where the header block ends.
    if (offset == 0 && loadBe16(reader->buffer + 2) == kDdpPacketHeaderOpcode) {
        offset = loadBe16(reader->buffer);
        if (offset % 4 != 0)
            return DDP_ERR_MALFORMED;
    }
    if (offset >= reader->length)
        return DDP_ERR_MALFORMED;
    const int result = ddp_message_open(message, reader->buffer + offset, reader->length - offset);
    if (result == DDP_OK) {
        // Set after opening, because ddp_message_open resets the whole structure and knows nothing
        // of a packet.
        message->packet = reader;
        message->offset = static_cast<uint16_t>(offset);
    }
    return result;
}

// Checks the sizes in the header against each other and against the bytes available before
// anything is stored, so the accessors can rely on message->length. It also works on a message
// outside a packet.
int ddp_message_open(DdpMessageReader* message, const uint8_t* start, size_t available) {
    if (!message || !start || available == 0)
        return DDP_ERR_ARGUMENT;
    if (available < kDdpMessageHeaderSize)
        return DDP_ERR_MALFORMED;
    const uint16_t length = loadBe16(start);
    const uint16_t opcode = loadBe16(start + 2);
    const uint16_t commonSize = loadBe16(start + 4);
    const uint16_t bodySize = loadBe16(start + 6);
    // The lower bound matters: a length below the header size would make the later size arithmetic
    // meaningless.
    if (length % 4 != 0 || length > available || length < kDdpMessageHeaderSize)
        return DDP_ERR_MALFORMED;
    if ((commonSize % 4 != 0 || bodySize % 4 != 0) && opcode != kTimerAccuracyOpcode)
        return DDP_ERR_MALFORMED;
    // Added up as size_t, because the sum of two 16-bit sizes may exceed 16 bits. What the length
    // leaves over is the heap: length 48 with a fixed part of 36 gives 12.
    const size_t fixed = kDdpMessageHeaderSize + commonSize + bodySize;
    if (length < fixed)
        return DDP_ERR_MALFORMED;
    *message = DdpMessageReader{};
    message->length = length;
    message->opcode = opcode;
    message->commonSize = commonSize;
    message->bodySize = bodySize;
    message->heapSize = static_cast<uint16_t>(length - fixed);
    message->message = start;
    message->common = start + kDdpMessageHeaderSize;
    message->body = bodySize > 0 ? start + kDdpMessageHeaderSize + commonSize : nullptr;
    return DDP_OK;
}

// Notes where a message lies as buffer, length and offset, without reference to the reader. The
// result keeps its defaults if the message was not opened through a packet.
DdpMessagePosition ddp_message_position(const DdpMessageReader* message) {
    DdpMessagePosition position;
    if (message && message->packet) {
        position.buffer = message->packet->buffer;
        position.length = message->packet->length;
        position.offset = message->offset;
    }
    return position;
}

// Parses the packet afresh, so the buffer must still hold the same bytes. The reader passed in
// becomes the message's new packet.
int ddp_message_reopen(DdpPacketReader* reader, DdpMessageReader* message,
                       const DdpMessagePosition& position) {
    const int result = ddp_packet_init_read(reader, position.buffer, position.length);
    return result == DDP_OK ? ddp_packet_read_message(reader, message, position.offset) : result;
}

// A 0 may be a real id or mean that the common part is too short to hold one.
uint16_t ddp_message_request_id(const DdpMessageReader* message) {
    return message && message->common && message->commonSize >= 2 ? loadBe16(message->common) : 0;
}

uint16_t ddp_message_status(const DdpMessageReader* message) {
    return message && message->common && message->commonSize >= kIdAndStatus
               ? loadBe16(message->common + 2)
               : 0;
}

// Turns an offset from the message into a pointer once n bytes are known to fit. Offset 0 means
// absent, and a message without a body yields null for any offset.
const uint8_t* ddp_heap_resolve(const DdpMessageReader* message, size_t offset, size_t n) {
    if (!message || !message->message || !message->body || offset == 0)
        return nullptr;
    // An item may not start in the header or the common part. The offset is compared with the
    // length first, so the subtraction cannot wrap.
    if (offset < kDdpMessageHeaderSize + message->commonSize || offset > message->length ||
        n > message->length - offset)
        return nullptr;
    return message->message + offset;
}

// The terminator has to lie inside the message, so the returned text can be used as a C string. It
// points into the packet buffer.
const char* ddp_heap_string_read(const DdpMessageReader* message, size_t offset) {
    const uint8_t* text = ddp_heap_resolve(message, offset, 1);
    if (!text || !memchr(text, 0, message->length - offset))
        return nullptr;
    return reinterpret_cast<const char*>(text);
}

// Entries of 1 or 2 bytes are packed without gaps; larger ones are padded.
uint16_t ddp_array_stride(uint16_t declaredSize) {
    return declaredSize <= 2 ? declaredSize : static_cast<uint16_t>(ddpPadded(declaredSize));
}

// Checks the whole array once, so elements can then be reached by index alone. An empty array is
// an argument error, so callers have to handle a count of 0 beforehand.
int ddp_array_view(const DdpMessageReader* message, DdpArrayView* view, size_t offset, size_t count,
                   size_t stride) {
    if (!message || !message->message || !view || count == 0 || stride == 0 || offset % 4 != 0)
        return DDP_ERR_ARGUMENT;
    // Limiting both factors to 65535 keeps their product below 2^32, so it cannot overflow even
    // with a 32-bit size_t.
    if (count > kMaxDdpPacket || stride > kMaxDdpPacket || offset > message->length ||
        count * stride > message->length - offset)
        return DDP_ERR_MALFORMED;
    view->message = message;
    view->count = static_cast<uint16_t>(count);
    view->stride = static_cast<uint16_t>(stride);
    view->total = static_cast<uint16_t>(count * stride);
    view->first = message->message + offset;
    return DDP_OK;
}

const uint8_t* ddp_array_element(const DdpArrayView* view, size_t index) {
    if (!view || !view->first || index >= view->count)
        return nullptr;
    return view->first + index * view->stride;
}

// Reads records with a spacing and size chosen by the caller, bounded by the view's total bytes.
// In a view of 3 entries of 20 bytes, index 2 at distance 20 starts at 40: a size of 20 just fits
// in the 60 bytes, a size of 24 gives null.
const uint8_t* ddp_array_record(const DdpArrayView* view, size_t index, size_t distance,
                                size_t size) {
    if (!view || !view->first || index >= view->count || size > view->total ||
        index * distance > view->total - size)
        return nullptr;
    return view->first + index * distance;
}

// The offset counts from the message's start, header included. Unlike ddp_heap_resolve it accepts
// offset 0 and needs no body.
const uint8_t* ddp_message_bytes(const DdpMessageReader* message, size_t offset, size_t n) {
    if (!message || !message->message || offset > message->length || n > message->length - offset)
        return nullptr;
    return message->message + offset;
}

// Like the wider variants below, gives 0 for a field outside the message, so callers that must
// tell the two apart check the length first.
uint8_t ddp_message_u8(const DdpMessageReader* message, size_t offset) {
    const uint8_t* field = ddp_message_bytes(message, offset, 1);
    return field ? *field : 0;
}

uint16_t ddp_message_u16(const DdpMessageReader* message, size_t offset) {
    const uint8_t* field = ddp_message_bytes(message, offset, 2);
    return field ? loadBe16(field) : 0;
}

uint32_t ddp_message_u32(const DdpMessageReader* message, size_t offset) {
    const uint8_t* field = ddp_message_bytes(message, offset, 4);
    return field ? loadBe32(field) : 0;
}

// fieldOffset is where the string's offset is stored, not where the string is. A field outside the
// message reads as 0 and so gives null.
const char* ddp_message_string(const DdpMessageReader* message, size_t fieldOffset) {
    return ddp_heap_string_read(message, ddp_message_u16(message, fieldOffset));
}

// Common entry for the typed readers. The minimum length lets them read their fixed fields without
// checking each one.
int ddp_read_message_of(const DdpPacketReader* packet, size_t offset, uint16_t opcode,
                        size_t minLength, DdpMessageReader* message) {
    if (!packet || offset >= packet->length)
        return DDP_ERR_ARGUMENT;
    const int result = ddp_packet_read_message(packet, message, offset);
    if (result != DDP_OK)
        return result;
    // The message has been filled in by now, so a caller must go by the result and not by the
    // reader's contents.
    if (message->opcode != opcode || message->length < minLength)
        return DDP_ERR_MALFORMED;
    return DDP_OK;
}
