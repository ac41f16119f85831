/*
 * Builds the requests of the device family into a packet writer and decodes the matching messages
 * from a packet reader. A builder opens a message with a fixed-size body, writes big-endian fields
 * at offsets counted from that body, and puts texts or larger records on the message heap. A
 * reader goes through openFor, which checks opcode and minimum length once, and then reads at
 * offsets counted from the message start, where 12 is the first field after the ids. The array
 * readers for VLAN entries, VLAN names and switch ports need a message that the matching status
 * reader has opened before. Pointers handed out refer to the received bytes, so the packet buffer
 * must outlive the output structures.
 */
#include "dante/link/ddp_device.h"

#include <cstring>

#include "dante/link/bigendian.h"
#include "dante/link/ddp_family.h"
#include "dante/link/ddp_names.h"
#include "dante/link/link_result.h"

namespace {

// Texts of the manufacturer's request stay below this length.
constexpr size_t kManfTextLimit = 32;
// Highest mode the switch LED request accepts; 5 and above are refused before anything is written.
constexpr uint8_t kLedModeMax = 4;

// The upgrade request's source kinds and the valid bits of its common fields.
constexpr uint16_t kNamedSource = 2;
constexpr uint16_t kBusSource = 3;
// Three bits set as a group for the three shared arguments, never one by one.
constexpr uint16_t kUpgradeArgsValid = 0x07;
// Set only when a source or bus record was placed on the heap, so a request without one leaves
// this bit clear.
constexpr uint16_t kUpgradeRecordValid = 0x08;
constexpr uint16_t kUpgradeFirstIdValid = 0x10;
constexpr uint16_t kUpgradeSecondIdValid = 0x20;
// A value of the bus record's type field. It equals kBusSource by number only; the two go into
// different fields and must not be swapped.
constexpr uint16_t kClockedBus = 3;

// Every builder with a body comes through here, while the plain queries use ddpQuery. bodySize is
// the fixed part only; heap data is added afterwards.
int beginRequest(DdpPacketWriter* writer, DdpMessageWriter* message, uint16_t opcode,
                 uint16_t requestId, size_t bodySize) {
    return ddp_request_begin_with_body(writer, message, opcode, requestId, bodySize);
}

// A body of two 16-bit or two 32-bit values.
int twoValues16(DdpPacketWriter* writer, uint16_t opcode, uint16_t requestId, uint16_t first,
                uint16_t second) {
    // The body is exactly the two values, 2 + 2 = 4 bytes, with no valid bits in front of them.
    DdpMessageWriter message;
    const int result = beginRequest(writer, &message, opcode, requestId, 4);
    if (result == DDP_OK) {
        storeBe16(message.body, first);
        storeBe16(message.body + 2, second);
    }
    return result;
}

// A 16-bit flags argument and a byte, or all zero when the flags are 0.
int flagsAndByte(DdpPacketWriter* writer, uint16_t opcode, uint16_t requestId, uint16_t flags,
                 uint8_t value) {
    DdpMessageWriter message;
    const int result = beginRequest(writer, &message, opcode, requestId, 4);
    // With flags 0 the value is dropped as well, so the four body bytes stay as they were opened.
    // With flags 1 and value 3 the body is 00 01 03 00.
    if (result == DDP_OK && flags != 0) {
        storeBe16(message.body, flags);
        message.body[2] = value;
    }
    return result;
}

// A null text counts as fitting, since callers treat it as not sent. strnlen stops at the limit,
// so a text without a terminator is not read beyond 32 bytes: 31 characters pass, 32 fail.
bool textTooLong(const char* text) {
    return text && strnlen(text, kManfTextLimit) >= kManfTextLimit;
}

// The common part of both upgrade forms; the caller adds the source record and the valid bits.
int beginUpgrade(DdpPacketWriter* writer, DdpMessageWriter* message, uint16_t requestId,
                 const DdpUpgradeArgs& args, uint16_t kind, uint16_t* valid) {
    // The 32 bytes hold valid bits at 0, the arguments at 2, 4 and 8, the source kind at 12, the
    // record's place at 14 and the two identifiers at 16 and 24.
    const int result = beginRequest(writer, message, DDP_OP_DEVICE_UPGRADE, requestId, 32);
    if (result != DDP_OK)
        return result;
    // The arguments are written whatever their values; whether they count is decided by the bits
    // the caller starts *valid with. This function only adds bits to *valid and leaves storing it
    // at body offset 0 to the caller.
    uint8_t* body = message->body;
    storeBe16(body + 2, args.first);
    storeBe32(body + 4, args.second);
    storeBe32(body + 8, args.third);
    storeBe16(body + 12, kind);
    // A given identifier must have 8 readable bytes, as it is copied whole without a length check.
    // A null one leaves its field alone and its bit clear.
    if (args.firstId) {
        memcpy(body + 16, args.firstId, kDdpIdSize);
        *valid |= kUpgradeFirstIdValid;
    }
    if (args.secondId) {
        memcpy(body + 24, args.secondId, kDdpIdSize);
        *valid |= kUpgradeSecondIdValid;
    }
    return DDP_OK;
}

// Checks what depends on the bus type before a request is opened. A length of 0 is refused for
// every type, and a type other than 1, 2 or 3 has only that length check.
bool busInterfaceValid(const DdpUpgradeBusInterface& bus) {
    if (bus.length == 0)
        return false;
    if (bus.type == kClockedBus) {
        // All four parameters must be 1 or 2, so a structure left at its zero defaults fails for a
        // clocked bus.
        for (uint8_t param : bus.clockedParams) {
            if (param != 1 && param != 2)
                return false;
        }
        return ddp_bus_rate_valid(bus.rate);
    }
    // Both serial types share one rule: first parameter 1 to 3, second 1 or 2, and a rate from the
    // baud rate set rather than the clocked-bus set.
    if (bus.type == 1 || bus.type == 2) {
        return bus.serialParams[0] >= 1 && bus.serialParams[0] <= 3 &&
               (bus.serialParams[1] == 1 || bus.serialParams[1] == 2) &&
               ddp_baud_rate_valid(bus.rate);
    }
    return true;
}

// The valid bits of the bus record depend only on the type. All results contain 0x0101; a clocked
// bus adds 0x9E and a serial one 0xE0, in step with the different parameter bytes the builder
// fills. A change to the fields written for a type needs a matching change here.
uint16_t busFlags(uint16_t type) {
    if (type == kClockedBus)
        return 0x019F;
    return type == 1 || type == 2 ? 0x01E1 : 0x0101;
}

// Opens a message of the opcode for a reader whose output may be null.
template <class Out>
int openFor(const DdpPacketReader* packet, size_t offset, uint16_t opcode, size_t minLength,
            DdpMessageReader& message, Out* out) {
    // minLength has to reach past the last fixed field the caller reads, because the readers do
    // not check the length again. The message is opened even when out is null, so a caller can
    // keep it for the array readers.
    const int result = ddp_read_message_of(packet, offset, opcode, minLength, &message);
    if (result == DDP_OK && out) {
        *out = Out{};
        // The output is reset first, so values from an earlier read cannot remain in fields this
        // message does not fill. On failure the output is left untouched.
        ddpTakeIds(message, *out);
    }
    return result;
}

// Shared by the erase and reboot readers. The minimum of 16 is the offset 12 plus two 16-bit
// values.
int readArgs(const DdpPacketReader* packet, size_t offset, uint16_t opcode, DdpDeviceArgs* out) {
    DdpMessageReader message;
    const int result = openFor(packet, offset, opcode, 16, message, out);
    if (result == DDP_OK && out) {
        out->values[0] = ddp_message_u16(&message, 12);
        out->values[1] = ddp_message_u16(&message, 14);
    }
    return result;
}

// count must not exceed 3, the size of the bytes array; entries past count stay 0. The minimum of
// 16 covers 12 + 3 and does not change with count.
int readBytes(const DdpPacketReader* packet, size_t offset, uint16_t opcode, size_t count,
              DdpDeviceBytes* out) {
    DdpMessageReader message;
    const int result = openFor(packet, offset, opcode, 16, message, out);
    if (result == DDP_OK && out) {
        for (size_t i = 0; i < count; ++i)
            out->bytes[i] = ddp_message_u8(&message, 12 + i);
    }
    return result;
}

}  // namespace

int ddp_device_general_request(DdpPacketWriter* writer, uint16_t requestId) {
    return ddpQuery(writer, DDP_OP_DEVICE_GENERAL, requestId);
}

int ddp_device_manf_request(DdpPacketWriter* writer, uint16_t requestId,
                            const DdpDeviceManfInfo* info) {
    DdpMessageWriter message;
    // Even without info the full 52-byte body is opened, so a null info sends a request with no
    // valid bit set.
    const int result = beginRequest(writer, &message, DDP_OP_DEVICE_MANF, requestId, 52);
    if (result != DDP_OK || !info)
        return result;
    uint8_t* body = message.body;
    uint32_t valid = 0;
    // Ties each text to its body offset and its valid bit, so both names go through the same
    // checks.
    const struct {
        const char* text;
        size_t at;
        uint32_t bit;
    } texts[] = {{info->manufacturerName, 12, 0x001}, {info->modelName, 14, 0x002}};
    for (const auto& text : texts) {
        if (!text.text)
            continue;
        if (textTooLong(text.text))
            return DDP_ERR_ARGUMENT;
        // The field at body + text.at is handed over with the text, which itself goes on the heap.
        // body is used again afterwards, so heap additions must not move it.
        if (!ddp_heap_string(&message, body + text.at, text.text))
            return DDP_ERR_NO_SPACE;
        valid |= text.bit;
    }
    // Each value has its own bit, following those of the two names: value 0 goes to offset 24 with
    // bit 0x004, value 5 to offset 44 with bit 0x080. A zero value cannot be sent explicitly,
    // since it counts as absent.
    for (size_t i = 0; i < 6; ++i) {
        if (info->values[i] != 0) {
            storeBe32(body + 24 + 4 * i, info->values[i]);
            valid |= 0x004u << i;
        }
    }
    if (info->versionText) {
        if (textTooLong(info->versionText))
            return DDP_ERR_ARGUMENT;
        if (!ddp_heap_string(&message, body + 48, info->versionText))
            return DDP_ERR_NO_SPACE;
        valid |= 0x100;
    }
    // The valid bits go in last, once it is known which fields were really written.
    storeBe32(body, valid);
    return DDP_OK;
}

int ddp_device_upgrade_named_request(DdpPacketWriter* writer, uint16_t requestId,
                                     const DdpUpgradeArgs& args,
                                     const DdpUpgradeNamedSource* source) {
    DdpMessageWriter message;
    // Here the argument bits depend on first alone: if it is 0, second and third are still written
    // but not marked valid. The bus form marks them in every case.
    uint16_t valid = args.first != 0 ? kUpgradeArgsValid : 0;
    const int result = beginUpgrade(writer, &message, requestId, args, kNamedSource, &valid);
    if (result != DDP_OK)
        return result;
    if (source) {
        uint8_t* record = ddp_heap_alloc_zeroed(&message, message.body + 14, 16);
        if (!record)
            return DDP_ERR_NO_SPACE;
        // These bits go with the fields written below without a condition. A nonzero value adds
        // 0x02 and a name adds 0x01, so a full record ends up with 0x1F.
        uint16_t recordValid = 0x1C;
        if (source->value != 0) {
            storeBe32(record + 4, source->value);
            recordValid |= 0x02;
        }
        storeBe16(record + 8, source->values16[0]);
        storeBe16(record + 10, source->values16[1]);
        memcpy(record + 12, source->opaque, sizeof source->opaque);
        if (source->name) {
            // The name is a second heap item, referred to from inside the record, so the record
            // must be allocated first and stay in place while the name is added.
            if (!ddp_heap_string(&message, record + 2, source->name))
                return DDP_ERR_NO_SPACE;
            recordValid |= 0x01;
        }
        storeBe16(record, recordValid);
        valid |= kUpgradeRecordValid;
    }
    storeBe16(message.body, valid);
    return DDP_OK;
}

int ddp_device_upgrade_bus_request(DdpPacketWriter* writer, uint16_t requestId,
                                   const DdpUpgradeArgs& args, const DdpUpgradeBusInterface* bus) {
    // Checked before the message is opened, so a refused bus leaves the writer as it was. A null
    // bus is allowed and gives a request without a record.
    if (bus && !busInterfaceValid(*bus))
        return DDP_ERR_ARGUMENT;
    DdpMessageWriter message;
    uint16_t valid = kUpgradeArgsValid;
    const int result = beginUpgrade(writer, &message, requestId, args, kBusSource, &valid);
    if (result != DDP_OK)
        return result;
    if (bus) {
        uint8_t* record = ddp_heap_alloc_zeroed(&message, message.body + 14, 20);
        if (!record)
            return DDP_ERR_NO_SPACE;
        storeBe16(record, busFlags(bus->type));
        storeBe16(record + 2, bus->type);
        // Clocked parameters take bytes 4 to 7 and serial ones bytes 8 and 9. Only the set for the
        // type is written; the other keeps the zeros of the allocation.
        if (bus->type == kClockedBus) {
            memcpy(record + 4, bus->clockedParams, sizeof bus->clockedParams);
        } else if (bus->type == 1 || bus->type == 2) {
            record[8] = bus->serialParams[0];
            record[9] = bus->serialParams[1];
        }
        storeBe32(record + 12, bus->rate);
        storeBe32(record + 16, bus->length);
        valid |= kUpgradeRecordValid;
    }
    storeBe16(message.body, valid);
    return DDP_OK;
}

int ddp_erase_config_request(DdpPacketWriter* writer, uint16_t requestId, uint16_t first,
                             uint16_t second) {
    return twoValues16(writer, DDP_OP_ERASE_CONFIG, requestId, first, second);
}

int ddp_device_reboot_request(DdpPacketWriter* writer, uint16_t requestId, uint16_t first,
                              uint16_t second) {
    return twoValues16(writer, DDP_OP_DEVICE_REBOOT, requestId, first, second);
}

int ddp_device_identity_request(DdpPacketWriter* writer, uint16_t requestId,
                                const char* friendlyName) {
    DdpMessageWriter message;
    const int result = beginRequest(writer, &message, DDP_OP_DEVICE_IDENTITY, requestId, 4);
    // With a null name the message is complete as opened: valid bits 0 and no text.
    if (result != DDP_OK || !friendlyName)
        return result;
    if (!ddp_heap_string(&message, message.body + 2, friendlyName))
        return DDP_ERR_NO_SPACE;
    storeBe16(message.body, 0x0001);
    return DDP_OK;
}

int ddp_device_gpio_request(DdpPacketWriter* writer, uint16_t requestId, uint32_t mask,
                            uint32_t values) {
    DdpMessageWriter message;
    const int result = beginRequest(writer, &message, DDP_OP_DEVICE_GPIO, requestId, 8);
    if (result == DDP_OK) {
        storeBe32(message.body, mask);
        storeBe32(message.body + 4, values);
    }
    return result;
}

int ddp_device_switch_led_request(DdpPacketWriter* writer, uint16_t requestId, unsigned mode) {
    if (mode > kLedModeMax)
        return DDP_ERR_ARGUMENT;
    // Mode 0 passes flags 0, which leaves the body empty; modes 1 to 4 set bit 0 and send the mode
    // in the third byte. The cast loses nothing after the range check.
    return flagsAndByte(writer, DDP_OP_DEVICE_SWITCH_LED, requestId, mode != 0 ? 0x0001 : 0,
                        static_cast<uint8_t>(mode));
}

int ddp_device_aes67_request(DdpPacketWriter* writer, uint16_t requestId, uint16_t flags,
                             uint8_t value) {
    return flagsAndByte(writer, DDP_OP_DEVICE_AES67, requestId, flags, value);
}

int ddp_device_lock_query(DdpPacketWriter* writer, uint16_t requestId) {
    return ddpQuery(writer, DDP_OP_DEVICE_LOCK_UNLOCK, requestId);
}

int ddp_device_vlan_config_request(DdpPacketWriter* writer, uint16_t requestId, uint16_t flags,
                                   uint8_t value) {
    return flagsAndByte(writer, DDP_OP_DEVICE_VLAN_CONFIG, requestId, flags, value);
}

int ddp_device_dante_domain_query(DdpPacketWriter* writer, uint16_t requestId) {
    return ddpQuery(writer, DDP_OP_DEVICE_DANTE_DOMAIN, requestId);
}

int ddp_device_switch_status_query(DdpPacketWriter* writer, uint16_t requestId) {
    return ddpQuery(writer, DDP_OP_DEVICE_SWITCH_STATUS, requestId);
}

int ddp_device_general_read(const DdpPacketReader* packet, size_t offset, DdpDeviceGeneral* out) {
    DdpMessageReader message;
    const int result = openFor(packet, offset, DDP_OP_DEVICE_GENERAL, 60, message, out);
    if (result != DDP_OK || !out)
        return result;
    out->modelId = ddp_message_bytes(&message, 12, kDdpIdSize);
    out->modelIdText = ddp_message_string(&message, 20);
    // The order of this table is the wire order. Nine values from offset 24 end at 24 + 36 = 60,
    // exactly the minimum length asked for above, so adding one means raising that minimum.
    uint32_t* numbers[] = {&out->softwareVersion, &out->softwareBuild,     &out->firmwareVersion,
                           &out->firmwareBuild,   &out->bootloaderVersion, &out->bootloaderBuild,
                           &out->apiVersion,      &out->capabilityFlags,   &out->statusFlags};
    for (size_t i = 0; i < sizeof numbers / sizeof *numbers; ++i)
        *numbers[i] = ddp_message_u32(&message, 24 + 4 * i);
    return DDP_OK;
}

int ddp_device_manf_read(const DdpPacketReader* packet, size_t offset, DdpDeviceManf* out) {
    DdpMessageReader message;
    const int result = openFor(packet, offset, DDP_OP_DEVICE_MANF, 60, message, out);
    if (result != DDP_OK || !out)
        return result;
    out->manufacturerId = ddp_message_bytes(&message, 12, kDdpIdSize);
    out->manufacturerName = ddp_message_string(&message, 20);
    out->modelIdText = ddp_message_string(&message, 22);
    out->modelId = ddp_message_bytes(&message, 24, kDdpIdSize);
    // Six values from offset 32 end at 56, where the version text's field follows. The order
    // differs from the general answer: no bootloader or API version here.
    uint32_t* numbers[] = {&out->softwareVersion, &out->softwareBuild,   &out->firmwareVersion,
                           &out->firmwareBuild,   &out->capabilityFlags, &out->modelVersion};
    for (size_t i = 0; i < sizeof numbers / sizeof *numbers; ++i)
        *numbers[i] = ddp_message_u32(&message, 32 + 4 * i);
    out->modelVersionText = ddp_message_string(&message, 56);
    return DDP_OK;
}

int ddp_device_upgrade_read(const DdpPacketReader* packet, size_t offset, DdpDeviceUpgrade* out) {
    DdpMessageReader message;
    const int result = openFor(packet, offset, DDP_OP_DEVICE_UPGRADE, 44, message, out);
    if (result != DDP_OK || !out)
        return result;
    out->values16[0] = ddp_message_u16(&message, 12);
    out->values16[1] = ddp_message_u16(&message, 14);
    // Three values at 16, 20 and 24, followed by the identifiers at 28 and 36, which end at the
    // minimum length of 44.
    for (size_t i = 0; i < 3; ++i)
        out->values32[i] = ddp_message_u32(&message, 16 + 4 * i);
    out->ids[0] = ddp_message_bytes(&message, 28, kDdpIdSize);
    out->ids[1] = ddp_message_bytes(&message, 36, kDdpIdSize);
    return DDP_OK;
}

int ddp_erase_config_read(const DdpPacketReader* packet, size_t offset, DdpDeviceArgs* out) {
    return readArgs(packet, offset, DDP_OP_ERASE_CONFIG, out);
}

int ddp_device_reboot_read(const DdpPacketReader* packet, size_t offset, DdpDeviceArgs* out) {
    return readArgs(packet, offset, DDP_OP_DEVICE_REBOOT, out);
}

int ddp_device_identity_response_read(const DdpPacketReader* packet, size_t offset,
                                      DdpDeviceIdentity* out) {
    DdpMessageReader message;
    const int result = openFor(packet, offset, DDP_OP_DEVICE_IDENTITY, 32, message, out);
    if (result != DDP_OK || !out)
        return result;
    out->statusFlags = ddp_message_u16(&message, 12);
    out->processId = ddp_message_u16(&message, 14);
    out->deviceId = ddp_message_bytes(&message, 16, kDdpIdSize);
    out->defaultName = ddp_message_string(&message, 24);
    out->friendlyName = ddp_message_string(&message, 26);
    out->domain = ddp_message_string(&message, 28);
    out->advertisedName = ddp_message_string(&message, 30);
    return DDP_OK;
}

int ddp_device_identify_read(const DdpPacketReader* packet, size_t offset, DdpMessageIds* out) {
    DdpMessageReader message;
    // The minimum of 12 covers just the part openFor takes the ids from.
    return openFor(packet, offset, DDP_OP_DEVICE_IDENTIFY, 12, message, out);
}

int ddp_device_gpio_read(const DdpPacketReader* packet, size_t offset, DdpDeviceGpio* out) {
    DdpMessageReader message;
    const int result = openFor(packet, offset, DDP_OP_DEVICE_GPIO, 32, message, out);
    if (result == DDP_OK && out) {
        // Five values from offset 12 end at 32, the minimum length.
        for (size_t i = 0; i < 5; ++i)
            out->values[i] = ddp_message_u32(&message, 12 + 4 * i);
    }
    return result;
}

int ddp_device_switch_led_read(const DdpPacketReader* packet, size_t offset, DdpDeviceBytes* out) {
    return readBytes(packet, offset, DDP_OP_DEVICE_SWITCH_LED, 1, out);
}

int ddp_device_aes67_read(const DdpPacketReader* packet, size_t offset, DdpDeviceBytes* out) {
    return readBytes(packet, offset, DDP_OP_DEVICE_AES67, 3, out);
}

int ddp_device_lock_read(const DdpPacketReader* packet, size_t offset, DdpDeviceBytes* out) {
    return readBytes(packet, offset, DDP_OP_DEVICE_LOCK_UNLOCK, 1, out);
}

int ddp_device_vlan_config_read(const DdpPacketReader* packet, size_t offset,
                                DdpMessageReader* message, DdpDeviceVlanConfig* out) {
    if (!message)
        return DDP_ERR_ARGUMENT;
    // The caller's message is opened here even when out is null; the entry and name readers can
    // work on it without this structure, as they read sizes and offsets from the message again.
    const int result = openFor(packet, offset, DDP_OP_DEVICE_VLAN_CONFIG, 24, *message, out);
    if (result != DDP_OK || !out)
        return result;
    for (size_t i = 0; i < 4; ++i)
        out->bytes[i] = ddp_message_u8(message, 12 + i);
    out->value = ddp_message_u16(message, 16);
    out->entrySize = ddp_message_u16(message, 18);
    out->entriesOffset = ddp_message_u16(message, 20);
    out->namesOffset = ddp_message_u16(message, 22);
    return DDP_OK;
}

int ddp_device_vlan_entry(const DdpMessageReader* message, size_t count, size_t index,
                          uint32_t values[4]) {
    // Rechecked on each call because the message comes from the caller and may be of another
    // opcode or too short for the fields at 18 and 20.
    int result = ddpCheckMessage(message, DDP_OP_DEVICE_VLAN_CONFIG, 24);
    if (result != DDP_OK)
        return result;
    if (!values)
        return DDP_ERR_ARGUMENT;
    const uint8_t* entry = nullptr;
    // Place and entry size come from the message, but the count is the caller's. The last sizes
    // are the 16 bytes of four 32-bit values read below.
    result = ddpArrayRecord(message, ddp_message_u16(message, 20), count,
                            ddp_message_u16(message, 18), index, 16, 16, &entry);
    if (result != DDP_OK)
        return result;
    for (size_t i = 0; i < 4; ++i)
        values[i] = loadBe32(entry + 4 * i);
    return DDP_OK;
}

int ddp_device_vlan_name(const DdpMessageReader* message, size_t index, const char** name) {
    int result = ddpCheckMessage(message, DDP_OP_DEVICE_VLAN_CONFIG, 24);
    if (result != DDP_OK)
        return result;
    if (!name)
        return DDP_ERR_ARGUMENT;
    const uint8_t* entry = nullptr;
    // Unlike the entries, the names are counted by the message itself, in the byte at 13. Each
    // element is a 16-bit reference to a string, hence the fixed size of 2.
    result = ddpArrayRecord(message, ddp_message_u16(message, 22), ddp_message_u8(message, 13), 2,
                            index, 2, 2, &entry);
    if (result == DDP_OK)
        *name = ddp_heap_string_read(message, loadBe16(entry));
    return result;
}

int ddp_device_dante_domain_read(const DdpPacketReader* packet, size_t offset,
                                 DdpDeviceDanteDomain* out) {
    DdpMessageReader message;
    const int result = openFor(packet, offset, DDP_OP_DEVICE_DANTE_DOMAIN, 24, message, out);
    if (result != DDP_OK || !out)
        return result;
    out->validBits = ddp_message_u32(&message, 12);
    out->supportBits = ddp_message_u16(&message, 16);
    out->stateBits = ddp_message_u16(&message, 18);
    for (unsigned bit = 0; bit < 2; ++bit) {
        const bool supported = out->supportBits & (1u << bit);
        const bool on = out->stateBits & (1u << bit);
        // The state bit matters only for a supported feature. With support bits 01 and state bits
        // 11, feature 0 becomes 3 and feature 1 becomes 1 although its state bit is set.
        out->features[bit] = !supported ? 1 : on ? 3 : 2;
        // The byte is left at the 0 from the reset unless its valid bit is set, so a stray value
        // in the message is not handed out.
        if (out->validBits & (1u << bit))
            out->bytes[bit] = ddp_message_u8(&message, 20 + bit);
    }
    return DDP_OK;
}

int ddp_device_switch_status_read(const DdpPacketReader* packet, size_t offset,
                                  DdpMessageReader* message, DdpDeviceSwitchStatus* out) {
    if (!message)
        return DDP_ERR_ARGUMENT;
    const int result = openFor(packet, offset, DDP_OP_DEVICE_SWITCH_STATUS, 20, *message, out);
    if (result != DDP_OK || !out)
        return result;
    // The port fields are copied for the caller's information; the port reader takes them from the
    // message again, so changing them in out has no effect on it.
    out->value = ddp_message_u16(message, 12);
    out->portCount = ddp_message_u8(message, 14);
    out->portRecordSize = ddp_message_u8(message, 15);
    out->portsOffset = ddp_message_u16(message, 16);
    return DDP_OK;
}

int ddp_device_switch_port(const DdpMessageReader* message, size_t index, DdpSwitchPort* out) {
    int result = ddpCheckMessage(message, DDP_OP_DEVICE_SWITCH_STATUS, 20);
    if (result != DDP_OK)
        return result;
    if (!out)
        return DDP_ERR_ARGUMENT;
    const uint8_t* record = nullptr;
    // Count, record size and place all come from the message, in the bytes at 14, 15 and 16. The
    // 12 bytes asked for are those read below: two 16-bit values, four raw bytes and one 32-bit
    // value.
    result = ddpArrayRecord(message, ddp_message_u16(message, 16), ddp_message_u8(message, 14),
                            ddp_message_u8(message, 15), index, 12, 12, &record);
    if (result != DDP_OK)
        return result;
    out->values16[0] = loadBe16(record);
    out->values16[1] = loadBe16(record + 2);
    // These four bytes are copied in message order without conversion, unlike the numbers around
    // them.
    memcpy(out->raw, record + 4, sizeof out->raw);
    out->value32 = loadBe32(record + 8);
    return DDP_OK;
}
