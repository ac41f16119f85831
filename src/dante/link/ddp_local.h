#pragma once

#include <cstddef>
#include <cstdint>

#include "dante/link/ddp_packet.h"

// The local family: messages with an 8-byte common part in place of request id and status
// (begun with ddp_message_begin_with_words or ddp_message_begin_with_bytes), their body at 16.

struct DdpLocalAudioFormat {
    const uint8_t* common = nullptr;
    uint32_t values[2] = {};
};
int ddp_local_audio_format_read(const DdpPacketReader* packet, size_t offset,
                                DdpLocalAudioFormat* out);

struct DdpLocalClockPullup {
    const uint8_t* common = nullptr;
    uint16_t values[2] = {};
};
int ddp_local_clock_pullup_read(const DdpPacketReader* packet, size_t offset,
                                DdpLocalClockPullup* out);
