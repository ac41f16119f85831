#pragma once

#include <cstddef>
#include <cstdint>

#include "dante/link/ddp_packet.h"

// The audio family (0x1400 to 0x1406). Valid bits as in ddp_clock.h.

int ddp_audio_basic_query(DdpPacketWriter* writer, uint16_t requestId);
struct DdpAudioBasic {
    uint16_t requestId = 0;
    uint16_t status = 0;
    uint32_t values32[2] = {};
    uint16_t values16[3] = {};
    uint8_t byte26 = 0;
};
int ddp_audio_basic_read(const DdpPacketReader* packet, size_t offset, DdpAudioBasic* out);

// The sample rate (bit 0 of validBits sends it) and the encoding configurations: the current
// (bit 0) and reboot (bit 1) values and, with bit 2, a list of the supported ones.
struct DdpAudioConfig {
    uint16_t requestId = 0;
    uint16_t status = 0;
    uint16_t validBits = 0;
    uint32_t current = 0;
    uint32_t reboot = 0;
    uint16_t supportedCount = 0;
};

int ddp_audio_srate_request(DdpPacketWriter* writer, uint16_t requestId, uint16_t validBits,
                            uint32_t sampleRate);
int ddp_audio_srate_read(const DdpPacketReader* packet, size_t offset, DdpMessageReader* message,
                         DdpAudioConfig* out);
// Supported rate index (none while bit 2 is clear).
int ddp_audio_srate_entry(const DdpMessageReader* message, size_t index, uint32_t* rate);

int ddp_audio_enc_request(DdpPacketWriter* writer, uint16_t requestId, uint16_t validBits,
                          uint16_t encoding);
int ddp_audio_enc_read(const DdpPacketReader* packet, size_t offset, DdpMessageReader* message,
                       DdpAudioConfig* out);
int ddp_audio_enc_entry(const DdpMessageReader* message, size_t index, uint16_t* encoding);

int ddp_audio_signal_presence_request(DdpPacketWriter* writer, uint16_t requestId,
                                      uint16_t validBits, uint8_t mode);
struct DdpAudioSignalPresence {
    uint16_t requestId = 0;
    uint16_t status = 0;
    uint16_t validBits = 0;
    uint8_t mode = 0;
};
int ddp_audio_signal_presence_read(const DdpPacketReader* packet, size_t offset,
                                   DdpAudioSignalPresence* out);

struct DdpAudioSignalPresenceData {
    uint16_t requestId = 0;
    uint16_t status = 0;
    uint16_t validBits = 0;
    uint16_t counts[2] = {};
};
int ddp_audio_signal_presence_data_read(const DdpPacketReader* packet, size_t offset,
                                        DdpMessageReader* message, DdpAudioSignalPresenceData* out);
// Value index of the first array (valid bit 0 or 2) and the second (bit 1 or 3).
int ddp_audio_signal_presence_value1(const DdpMessageReader* message, size_t index, uint8_t* value);
int ddp_audio_signal_presence_value2(const DdpMessageReader* message, size_t index, uint8_t* value);
