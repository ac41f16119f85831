/*
 * Builds the clock requests and decodes clock messages, including requests for the three opcodes
 * that have a separate request form. A builder begins a message with a body of fixed size, fills
 * in the fields whose valid bits are set, and puts entries or a name in the message's heap. A
 * reader checks opcode and minimum length before it takes any field; list entries of the
 * configuration and basic2 messages are then fetched singly through the DdpMessageReader it
 * filled. Strings and pull-up entries are handed out as pointers, not copies, so the packet's
 * buffer must stay in place while they are used.
 */
#include "dante/link/ddp_clock.h"

#include <cstring>
#include <iterator>

#include "dante/link/bigendian.h"
#include "dante/link/ddp_family.h"
#include "dante/link/ddp_names.h"
#include "dante/link/link_result.h"

namespace {

// Added to the opcodes of CLOCK_BASIC_LEGACY, CLOCK_CONFIG and CLOCK_BASIC2 in requests.
constexpr uint16_t kRequestOpcodeOffset = 0x0800;
constexpr size_t kClockConfigMinimum = 32;
// Also the entry size that a pull-up answer has to declare.
constexpr size_t kConfigEntry = 4;
constexpr size_t kBasic2Entry = 8;
// The last index of kPullupSuffixes. Change the two together, since the request indexes the table
// with any value up to this one.
constexpr uint8_t kPullupMax = 4;
constexpr const char* kPullupSuffixes[] = {"_DFLT", "_ALT1", "_ALT2", "_ALT3", "_ALT4"};

// The low two bits of buffer byte 6 give the packet's message type. In a request packet the opcode
// to look for is 0x0800 higher, which lets one reader serve both directions; without a packet or
// buffer the plain opcode is returned.
uint16_t expectedOpcode(const DdpPacketReader* packet, uint16_t opcode) {
    const bool requests =
        packet && packet->buffer && (packet->buffer[6] & 0x03) == kDdpMessageTypeRequest;
    return requests ? static_cast<uint16_t>(opcode + kRequestOpcodeOffset) : opcode;
}

// Accepts the request opcode as well, because ddp_clock_config_read may have filled message from a
// request. A null message goes on to ddpCheckMessage with the plain opcode.
int checkConfig(const DdpMessageReader* message) {
    if (message && message->opcode == DDP_OP_CLOCK_CONFIG + kRequestOpcodeOffset)
        return ddpCheckMessage(message, message->opcode, kClockConfigMinimum);
    return ddpCheckMessage(message, DDP_OP_CLOCK_CONFIG, kClockConfigMinimum);
}

// A string that does not resolve becomes null with length 0 and does not fail the read, so callers
// must test for it. The lengths passed in come from 8 or 16-bit fields, so the cast cannot cut
// them.
DdpByteString byteString(const DdpMessageReader* message, size_t offset, size_t length) {
    DdpByteString text;
    text.data = ddp_heap_resolve(message, offset, length);
    text.length = text.data ? static_cast<uint16_t>(length) : 0;
    return text;
}

}  // namespace

int ddp_clock_basic_legacy_query(DdpPacketWriter* writer, uint16_t requestId) {
    return ddpQuery(writer, DDP_OP_CLOCK_BASIC_LEGACY, requestId);
}

int ddp_clock_basic_legacy_read(const DdpPacketReader* packet, size_t offset,
                                DdpClockBasicLegacy* out) {
    DdpMessageReader message;
    const int result = ddp_read_message_of(
        packet, offset, expectedOpcode(packet, DDP_OP_CLOCK_BASIC_LEGACY), 24, &message);
    if (result != DDP_OK || !out)
        return result;
    *out = DdpClockBasicLegacy{};
    ddpTakeIds(message, *out);
    out->value12 = ddp_message_u32(&message, 12);
    for (size_t i = 0; i < 4; ++i)
        out->bytes[i] = ddp_message_u8(&message, 16 + i);
    out->value20 = ddp_message_u32(&message, 20);
    return DDP_OK;
}

int ddp_clock_config_request(DdpPacketWriter* writer, uint16_t requestId,
                             const DdpClockSettings* settings, size_t entryCount,
                             const DdpClockConfigEntry* entries) {
    // The count travels in 16 bits, so a larger one is refused before the writer is touched.
    if ((entryCount > 0 && !entries) || entryCount > 0xFFFF)
        return DDP_ERR_ARGUMENT;
    DdpMessageWriter message;
    const int result =
        ddp_request_begin_with_body(writer, &message, DDP_OP_CLOCK_CONFIG, requestId, 20);
    if (result != DDP_OK)
        return result;
    uint8_t* body = message.body;
    if (settings) {
        storeBe16(body, settings->validBits);
        // Bits 0 to 4 govern the single-byte settings, and bits 5 and 6 the two-byte pairs. For
        // example, validBits 0x22 sends settings[1] at body offset 3 and pairs[0] at offset 14.
        for (size_t i = 0; i < 5; ++i) {
            if (settings->validBits & (1u << i))
                body[2 + i] = settings->settings[i];
        }
        for (size_t i = 0; i < 2; ++i) {
            if (settings->validBits & (0x20u << i))
                memcpy(body + 14 + 2 * i, settings->pairs[i], 2);
        }
    }
    // The entry size is stated even when no entries follow.
    storeBe16(body + 12, kConfigEntry);
    if (entryCount == 0)
        return DDP_OK;
    // Body offset 10 is the field for the array's position. When the heap has no room the message
    // has already been begun in the writer, so a caller must not send it as it stands.
    uint8_t* array = ddp_heap_alloc_zeroed(&message, body + 10, kConfigEntry * entryCount);
    if (!array)
        return DDP_ERR_NO_SPACE;
    // Stored only once the array exists, so the count never announces entries that were not
    // allocated.
    storeBe16(body + 8, static_cast<uint32_t>(entryCount));
    for (size_t i = 0; i < entryCount; ++i) {
        storeBe16(array + kConfigEntry * i, entries[i].value);
        // The fourth byte of the entry keeps the zero from the allocation.
        array[kConfigEntry * i + 2] = entries[i].byte;
    }
    return DDP_OK;
}

int ddp_clock_config_read(const DdpPacketReader* packet, size_t offset, DdpMessageReader* message,
                          uint16_t* requestId, uint16_t* status, DdpClockSettings* settings,
                          uint16_t* entryCount) {
    if (!message)
        return DDP_ERR_ARGUMENT;
    const int result = ddp_read_message_of(
        packet, offset, expectedOpcode(packet, DDP_OP_CLOCK_CONFIG), kClockConfigMinimum, message);
    if (result != DDP_OK)
        return result;
    if (requestId)
        *requestId = ddp_message_request_id(message);
    if (status)
        *status = ddp_message_status(message);
    // settings is not cleared first: a setting whose valid bit is clear keeps what the caller had
    // there. Each of the output pointers may be null.
    if (settings) {
        const uint16_t valid = ddp_message_u16(message, 12);
        settings->validBits = valid;
        for (size_t i = 0; i < 5; ++i) {
            if (valid & (1u << i))
                settings->settings[i] = ddp_message_u8(message, 14 + i);
        }
        for (size_t i = 0; i < 2; ++i) {
            // The pairs lie at 26 and 28, inside the 32-byte minimum checked above.
            if (valid & (0x20u << i))
                memcpy(settings->pairs[i], ddp_message_bytes(message, 26 + 2 * i, 2), 2);
        }
    }
    if (entryCount)
        *entryCount = ddp_message_u16(message, 20);
    return DDP_OK;
}

int ddp_clock_config_entry(const DdpMessageReader* message, size_t index,
                           DdpClockConfigEntry* out) {
    int result = checkConfig(message);
    if (result != DDP_OK)
        return result;
    if (!out)
        return DDP_ERR_ARGUMENT;
    const uint8_t* entry = nullptr;
    result = ddpArrayRecord(message, ddp_message_u16(message, 22), ddp_message_u16(message, 20),
                            ddp_message_u16(message, 24), index, kConfigEntry, 3, &entry);
    // Three of the entry's four bytes are used: 00 05 02 00 gives value 5 and byte 2.
    if (result == DDP_OK)
        *out = {loadBe16(entry), entry[2]};
    return result;
}

int ddp_clock_pullup_request(DdpPacketWriter* writer, uint16_t requestId,
                             const DdpClockPullupSetting* setting) {
    // Only bit 0 of the caller's validBits matters; without it the request goes out with no
    // pull-up and no name. The range check must precede the table lookup below.
    const bool withPullup = setting && (setting->validBits & 0x01);
    if (withPullup && setting->pullup > kPullupMax)
        return DDP_ERR_ARGUMENT;
    DdpMessageWriter message;
    const int result =
        ddp_request_begin_with_body(writer, &message, DDP_OP_CLOCK_PULLUP, requestId, 8);
    if (result != DDP_OK || !withPullup)
        return result;
    uint8_t* body = message.body;
    const char* name = kPullupSuffixes[setting->pullup];
    body[2] = setting->pullup;
    // The name accompanies the number: pullup 2 sends "_ALT2" with length 5, without a terminator
    // in the count.
    if (!ddp_heap_string(&message, body + 4, name))
        return DDP_ERR_NO_SPACE;
    storeBe16(body + 6, static_cast<uint32_t>(strlen(name)));
    // Written last, so that the number and the name are marked valid only when both are in place.
    storeBe16(body, 0x0003);
    return DDP_OK;
}

int ddp_clock_pullup_read(const DdpPacketReader* packet, size_t offset, DdpClockPullup* out) {
    DdpMessageReader message;
    int result = ddp_read_message_of(packet, offset, DDP_OP_CLOCK_PULLUP, 32, &message);
    if (result != DDP_OK)
        return result;
    // Decoding goes into a local copy, so out is unchanged if the list proves malformed, and a
    // null out still gets the whole message checked.
    DdpClockPullup pullup;
    ddpTakeIds(message, pullup);
    const uint16_t valid = ddp_message_u16(&message, 12);
    pullup.validBits = valid;
    if (valid & 0x01)
        pullup.current = ddp_message_u8(&message, 14);
    if (valid & 0x02)
        pullup.reboot = ddp_message_u8(&message, 15);
    // Bits 3 and 4 govern the strings, with offsets at 16 and 18 and lengths at 20 and 22.
    for (size_t i = 0; i < 2; ++i) {
        if (valid & (0x08u << i))
            pullup.strings[i] = byteString(&message, ddp_message_u16(&message, 16 + 2 * i),
                                           ddp_message_u16(&message, 20 + 2 * i));
    }
    if (valid & 0x04) {
        // The caller gets a bare pointer and no entry size, so any size but 4 is refused, even for
        // an empty list.
        if (ddp_message_u16(&message, 26) != kConfigEntry)
            return DDP_ERR_MALFORMED;
        pullup.entryCount = ddp_message_u16(&message, 24);
        // An empty list is not resolved: its offset is ignored and entries keeps its initial
        // value.
        if (pullup.entryCount > 0) {
            DdpArrayView view;
            result = ddp_array_view(&message, &view, ddp_message_u16(&message, 28),
                                    pullup.entryCount, kConfigEntry);
            if (result != DDP_OK)
                return result;
            pullup.entries = view.first;
        }
    }
    if (out)
        *out = pullup;
    return DDP_OK;
}

int ddp_clock_basic2_query(DdpPacketWriter* writer, uint16_t requestId) {
    return ddpQuery(writer, DDP_OP_CLOCK_BASIC2, requestId);
}

int ddp_clock_basic2_read(const DdpPacketReader* packet, size_t offset, DdpMessageReader* message,
                          DdpClockBasic2* out) {
    if (!message)
        return DDP_ERR_ARGUMENT;
    const int result = ddp_read_message_of(
        packet, offset, expectedOpcode(packet, DDP_OP_CLOCK_BASIC2), 48, message);
    if (result != DDP_OK || !out)
        return result;
    *out = DdpClockBasic2{};
    ddpTakeIds(*message, *out);
    out->value12 = ddp_message_u32(message, 12);
    for (size_t i = 0; i < std::size(out->bytes); ++i)
        out->bytes[i] = ddp_message_u8(message, 16 + i);
    out->value24 = ddp_message_u32(message, 24);
    out->value28 = ddp_message_u32(message, 28);
    // These strings have no valid bits, and their lengths are single bytes at 32 to 34, apart from
    // the 16-bit offsets at 36 to 40.
    for (size_t i = 0; i < 3; ++i)
        out->strings[i] = byteString(message, ddp_message_u16(message, 36 + 2 * i),
                                     ddp_message_u8(message, 32 + i));
    out->entryCount = ddp_message_u8(message, 42);
    out->entrySize = ddp_message_u8(message, 43);
    out->entriesOffset = ddp_message_u16(message, 44);
    return DDP_OK;
}

int ddp_clock_basic2_entry(const DdpMessageReader* message, size_t index,
                           DdpClockBasic2Entry* out) {
    if (!message || !out)
        return DDP_ERR_ARGUMENT;
    // Masking out 0x0800 lets both the answer and the request opcode through. The length test
    // covers the list fields read below, at 42 to 45.
    if ((message->opcode & ~kRequestOpcodeOffset) != DDP_OP_CLOCK_BASIC2 || message->length < 48)
        return DDP_ERR_MALFORMED;
    const uint8_t* entry = nullptr;
    const int result =
        ddpArrayRecord(message, ddp_message_u16(message, 44), ddp_message_u8(message, 42),
                       ddp_message_u8(message, 43), index, kBasic2Entry, kBasic2Entry, &entry);
    if (result != DDP_OK)
        return result;
    out->values[0] = loadBe16(entry);
    out->values[1] = loadBe16(entry + 2);
    // The bytes after the two 16-bit values are copied as they are, with no byte order applied.
    memcpy(out->raw, entry + 4, sizeof out->raw);
    return DDP_OK;
}
