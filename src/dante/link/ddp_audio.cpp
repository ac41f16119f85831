/*
 * Builds the audio requests and decodes the answers; the sample rate and encoding answers share
 * one decoder driven by a table of field positions. Lists are read in two steps: a read function
 * checks the message at offset and fills in the fixed fields, then the caller passes the same
 * DdpMessageReader to an entry or value function for one item at a time. Those functions check
 * opcode and minimum length again before they use any position. Nothing is kept here between
 * calls, since the items stay in the message.
 */
#include "dante/link/ddp_audio.h"

#include "dante/link/bigendian.h"
#include "dante/link/ddp_family.h"
#include "dante/link/ddp_names.h"
#include "dante/link/link_result.h"

namespace {

constexpr size_t kPresenceDataMinimum = 24;

// Where a configuration answer keeps its fields: the current and reboot values (width bytes),
// the count of supported values, their declared entry size (0: always 4) and their offset.
struct ConfigLayout {
    uint16_t opcode;
    size_t minimum;
    size_t current;
    size_t reboot;
    size_t width;
    size_t count;
    size_t entrySize;
    size_t entries;
};
// Positions are message offsets, after the valid bits at 12. The sample rate answer declares no
// entry size, so its entries count as 4 bytes each; the encoding answer declares its own at 20.
constexpr ConfigLayout kSrate{DDP_OP_AUDIO_SRATE_CONFIG, 32, 16, 20, 4, 24, 0, 28};
constexpr ConfigLayout kEnc{DDP_OP_AUDIO_ENC_CONFIG, 24, 14, 16, 2, 18, 20, 22};

// Any width other than 4 is read as 16 bits and widened; the two layouts use 4 and 2.
uint32_t valueAt(const DdpMessageReader* message, size_t at, size_t width) {
    return width == 4 ? ddp_message_u32(message, at) : ddp_message_u16(message, at);
}

// message is required because readSupported works on it later, while a null out just checks the
// message. A value whose valid bit is clear stays 0 in out, so validBits is what tells an absent
// value from a real 0.
int readConfig(const DdpPacketReader* packet, size_t offset, DdpMessageReader* message,
               const ConfigLayout& layout, DdpAudioConfig* out) {
    if (!message)
        return DDP_ERR_ARGUMENT;
    const int result = ddp_read_message_of(packet, offset, layout.opcode, layout.minimum, message);
    // On failure out keeps its earlier contents, as it is cleared only after this point.
    if (result != DDP_OK || !out)
        return result;
    *out = DdpAudioConfig{};
    ddpTakeIds(*message, *out);
    const uint16_t valid = ddp_message_u16(message, 12);
    out->validBits = valid;
    if (valid & 0x01)
        out->current = valueAt(message, layout.current, layout.width);
    if (valid & 0x02)
        out->reboot = valueAt(message, layout.reboot, layout.width);
    if (valid & 0x04)
        out->supportedCount = ddp_message_u16(message, layout.count);
    return DDP_OK;
}

// Supported value index, in the first width bytes of its 4-byte entry.
int readSupported(const DdpMessageReader* message, const ConfigLayout& layout, size_t index,
                  uint32_t* value) {
    // The caller supplies the message, so it is checked against this layout first: the sample rate
    // list offset is at 28 but the encoding one at 22, and a mix-up would read unrelated bytes.
    int result = ddpCheckMessage(message, layout.opcode, layout.minimum);
    if (result != DDP_OK)
        return result;
    if (!value)
        return DDP_ERR_ARGUMENT;
    // With bit 2 clear the list is taken as empty, whatever the count field holds.
    const size_t count =
        ddp_message_u16(message, 12) & 0x04 ? ddp_message_u16(message, layout.count) : 0;
    const uint16_t size = layout.entrySize ? ddp_message_u16(message, layout.entrySize) : 4;
    const uint8_t* entry = nullptr;
    result = ddpArrayRecord(message, ddp_message_u16(message, layout.entries), count, size, index,
                            4, layout.width, &entry);
    // The value leads the entry, high byte first: an encoding entry starting 00 18 gives 24.
    if (result == DDP_OK)
        *value = layout.width == 4 ? loadBe32(entry) : loadBe16(entry);
    return result;
}

// A request whose body is the valid bits and one field that bit 0 of them governs.
int validAndField(DdpPacketWriter* writer, uint16_t opcode, uint16_t requestId, uint16_t validBits,
                  size_t bodySize, size_t fieldAt, uint32_t value, size_t width) {
    DdpMessageWriter message;
    const int result = ddp_request_begin_with_body(writer, &message, opcode, requestId, bodySize);
    if (result != DDP_OK)
        return result;
    // The valid bits go out exactly as given, and with bit 0 clear value is ignored. A sample rate
    // request with validBits 1 and rate 48000 puts 00 01 at body offset 0 and 00 00 BB 80 at
    // offset 4.
    storeBe16(message.body, validBits);
    if (validBits & 0x01) {
        // Width 1 keeps the low byte only, which loses nothing for the mode, a uint8_t in its one
        // caller.
        if (width == 4)
            storeBe32(message.body + fieldAt, value);
        else if (width == 2)
            storeBe16(message.body + fieldAt, value);
        else
            message.body[fieldAt] = static_cast<uint8_t>(value);
    }
    return DDP_OK;
}

// array must be 0 or 1 and picks every position: the count at 14 or 16, the entry size at 18 or 19
// and the array offset at 20 or 22. Its valid mask is 0x05 or 0x0A, so a message with validBits
// 0x08 passes for array 1 and is malformed for array 0.
int presenceValue(const DdpMessageReader* message, size_t index, size_t array, uint8_t* value) {
    int result = ddpCheckMessage(message, DDP_OP_AUDIO_SIGNAL_PRESENCE_DATA, kPresenceDataMinimum);
    if (result != DDP_OK)
        return result;
    if (!value)
        return DDP_ERR_ARGUMENT;
    // Array 0 belongs to valid bits 0 and 2, array 1 to bits 1 and 3.
    if (!(ddp_message_u16(message, 12) & (0x05u << array)))
        return DDP_ERR_MALFORMED;
    const uint8_t* entry = nullptr;
    // The distance between items comes from the message, but just one byte of an item is used.
    result = ddpArrayRecord(message, ddp_message_u16(message, 20 + 2 * array),
                            ddp_message_u16(message, 14 + 2 * array),
                            ddp_message_u8(message, 18 + array), index, 1, 1, &entry);
    if (result == DDP_OK)
        *value = *entry;
    return result;
}

}  // namespace

int ddp_audio_basic_query(DdpPacketWriter* writer, uint16_t requestId) {
    return ddpQuery(writer, DDP_OP_AUDIO_BASIC, requestId);
}

// This answer has no valid bits, so all fields are copied once the 28-byte minimum holds; that
// minimum covers the last one, at 26. A null out makes the call a pure check.
int ddp_audio_basic_read(const DdpPacketReader* packet, size_t offset, DdpAudioBasic* out) {
    DdpMessageReader message;
    const int result = ddp_read_message_of(packet, offset, DDP_OP_AUDIO_BASIC, 28, &message);
    if (result != DDP_OK || !out)
        return result;
    *out = DdpAudioBasic{};
    ddpTakeIds(message, *out);
    out->values32[0] = ddp_message_u32(&message, 12);
    out->values32[1] = ddp_message_u32(&message, 16);
    for (size_t i = 0; i < 3; ++i)
        out->values16[i] = ddp_message_u16(&message, 20 + 2 * i);
    out->byte26 = ddp_message_u8(&message, 26);
    return DDP_OK;
}

int ddp_audio_srate_request(DdpPacketWriter* writer, uint16_t requestId, uint16_t validBits,
                            uint32_t sampleRate) {
    return validAndField(writer, DDP_OP_AUDIO_SRATE_CONFIG, requestId, validBits, 8, 4, sampleRate,
                         4);
}

int ddp_audio_srate_read(const DdpPacketReader* packet, size_t offset, DdpMessageReader* message,
                         DdpAudioConfig* out) {
    return readConfig(packet, offset, message, kSrate, out);
}

// message must be one that ddp_audio_srate_read has filled successfully.
int ddp_audio_srate_entry(const DdpMessageReader* message, size_t index, uint32_t* rate) {
    return readSupported(message, kSrate, index, rate);
}

int ddp_audio_enc_request(DdpPacketWriter* writer, uint16_t requestId, uint16_t validBits,
                          uint16_t encoding) {
    return validAndField(writer, DDP_OP_AUDIO_ENC_CONFIG, requestId, validBits, 4, 2, encoding, 2);
}

int ddp_audio_enc_read(const DdpPacketReader* packet, size_t offset, DdpMessageReader* message,
                       DdpAudioConfig* out) {
    return readConfig(packet, offset, message, kEnc, out);
}

int ddp_audio_enc_entry(const DdpMessageReader* message, size_t index, uint16_t* encoding) {
    // Null has to be caught here, because readSupported is given the address of the local value
    // and cannot see it.
    if (!encoding)
        return DDP_ERR_ARGUMENT;
    uint32_t value = 0;
    const int result = readSupported(message, kEnc, index, &value);
    // The cast drops nothing, as the encoding layout reads 2 bytes.
    if (result == DDP_OK)
        *encoding = static_cast<uint16_t>(value);
    return result;
}

// The mode is a single byte at body offset 2, sent only with bit 0 of validBits.
int ddp_audio_signal_presence_request(DdpPacketWriter* writer, uint16_t requestId,
                                      uint16_t validBits, uint8_t mode) {
    return validAndField(writer, DDP_OP_AUDIO_SIGNAL_PRESENCE_CONFIG, requestId, validBits, 4, 2,
                         mode, 1);
}

int ddp_audio_signal_presence_read(const DdpPacketReader* packet, size_t offset,
                                   DdpAudioSignalPresence* out) {
    DdpMessageReader message;
    const int result =
        ddp_read_message_of(packet, offset, DDP_OP_AUDIO_SIGNAL_PRESENCE_CONFIG, 16, &message);
    if (result != DDP_OK || !out)
        return result;
    *out = DdpAudioSignalPresence{};
    ddpTakeIds(message, *out);
    out->validBits = ddp_message_u16(&message, 12);
    // With bit 0 clear, mode stays 0.
    if (out->validBits & 0x01)
        out->mode = ddp_message_u8(&message, 14);
    return DDP_OK;
}

int ddp_audio_signal_presence_data_read(const DdpPacketReader* packet, size_t offset,
                                        DdpMessageReader* message,
                                        DdpAudioSignalPresenceData* out) {
    if (!message)
        return DDP_ERR_ARGUMENT;
    const int result = ddp_read_message_of(packet, offset, DDP_OP_AUDIO_SIGNAL_PRESENCE_DATA,
                                           kPresenceDataMinimum, message);
    if (result != DDP_OK || !out)
        return result;
    *out = DdpAudioSignalPresenceData{};
    ddpTakeIds(*message, *out);
    out->validBits = ddp_message_u16(message, 12);
    // Bits 0 and 1 govern the counts reported here, while the value functions also accept bits 2
    // and 3 and take the count from the message. With validBits 0x04, counts[0] is therefore 0
    // although the first array can still be asked for items.
    for (size_t i = 0; i < 2; ++i) {
        if (out->validBits & (1u << i))
            out->counts[i] = ddp_message_u16(message, 14 + 2 * i);
    }
    return DDP_OK;
}

int ddp_audio_signal_presence_value1(const DdpMessageReader* message, size_t index,
                                     uint8_t* value) {
    return presenceValue(message, index, 0, value);
}

int ddp_audio_signal_presence_value2(const DdpMessageReader* message, size_t index,
                                     uint8_t* value) {
    return presenceValue(message, index, 1, value);
}
