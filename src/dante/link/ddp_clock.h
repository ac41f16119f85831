#pragma once

#include <cstddef>
#include <cstdint>

#include "dante/link/ddp_packet.h"

// The clock family (0x1200 to 0x1203). In a packet of requests the readers of CLOCK_BASIC_LEGACY,
// CLOCK_CONFIG and CLOCK_BASIC2 expect the opcode with 0x0800 added. Where a field belongs to a
// valid bit (the 16-bit valid bits at 12), builders write it and readers hand it out only while
// the bit is set, else 0. Failures as in ddp_device.h; a missing valid bit an item reader needs
// gives 4.

// A run of bytes in the message.
struct DdpByteString {
    const uint8_t* data = nullptr;
    uint16_t length = 0;
};

int ddp_clock_basic_legacy_query(DdpPacketWriter* writer, uint16_t requestId);
struct DdpClockBasicLegacy {
    uint16_t requestId = 0;
    uint16_t status = 0;
    uint32_t value12 = 0;
    uint8_t bytes[4] = {};
    uint32_t value20 = 0;
};
int ddp_clock_basic_legacy_read(const DdpPacketReader* packet, size_t offset,
                                DdpClockBasicLegacy* out);

// CLOCK_CONFIG: five setting bytes (bits 0 to 4) and two pairs of bytes (bits 5 and 6).
struct DdpClockSettings {
    uint16_t validBits = 0;
    uint8_t settings[5] = {};
    uint8_t pairs[2][2] = {};
};
struct DdpClockConfigEntry {
    uint16_t value = 0;
    uint8_t byte = 0;
};
int ddp_clock_config_request(DdpPacketWriter* writer, uint16_t requestId,
                             const DdpClockSettings* settings, size_t entryCount,
                             const DdpClockConfigEntry* entries);
// Fills settings for the bits set (the valid bits always); the message opens into the
// caller's reader for the entry reader.
int ddp_clock_config_read(const DdpPacketReader* packet, size_t offset, DdpMessageReader* message,
                          uint16_t* requestId, uint16_t* status, DdpClockSettings* settings,
                          uint16_t* entryCount);
int ddp_clock_config_entry(const DdpMessageReader* message, size_t index, DdpClockConfigEntry* out);

// CLOCK_PULLUP: bit 0 of validBits sends the pullup (0 to 4) with its name.
struct DdpClockPullupSetting {
    uint16_t validBits = 0;
    uint8_t pullup = 0;
};
int ddp_clock_pullup_request(DdpPacketWriter* writer, uint16_t requestId,
                             const DdpClockPullupSetting* setting);
struct DdpClockPullup {
    uint16_t requestId = 0;
    uint16_t status = 0;
    uint16_t validBits = 0;
    uint8_t current = 0;
    uint8_t reboot = 0;
    DdpByteString strings[2];
    uint16_t entryCount = 0;
    // entryCount entries of 4 bytes.
    const uint8_t* entries = nullptr;
};
int ddp_clock_pullup_read(const DdpPacketReader* packet, size_t offset, DdpClockPullup* out);

int ddp_clock_basic2_query(DdpPacketWriter* writer, uint16_t requestId);
struct DdpClockBasic2 {
    uint16_t requestId = 0;
    uint16_t status = 0;
    uint32_t value12 = 0;
    uint8_t bytes[7] = {};
    uint32_t value24 = 0;
    uint32_t value28 = 0;
    DdpByteString strings[3];
    uint8_t entryCount = 0;
    uint8_t entrySize = 0;
    uint16_t entriesOffset = 0;
};
int ddp_clock_basic2_read(const DdpPacketReader* packet, size_t offset, DdpMessageReader* message,
                          DdpClockBasic2* out);
// A copy of entry index, in host order; the message is left as received.
struct DdpClockBasic2Entry {
    uint16_t values[2] = {};
    uint8_t raw[4] = {};
};
int ddp_clock_basic2_entry(const DdpMessageReader* message, size_t index, DdpClockBasic2Entry* out);
