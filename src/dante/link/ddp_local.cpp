/*
 * Reads two kinds of local message by opening each with its expected opcode and minimum length,
 * then taking two fixed values from its body.
 */
#include "dante/link/ddp_local.h"

#include "dante/link/ddp_names.h"
#include "dante/link/link_result.h"

int ddp_local_audio_format_read(const DdpPacketReader* packet, size_t offset,
                                DdpLocalAudioFormat* out) {
    DdpMessageReader message;
    // 24 is where the second 32-bit value ends (20 + 4).
    const int result = ddp_read_message_of(packet, offset, DDP_OP_LOCAL_AUDIO_FORMAT, 24, &message);
    if (result == DDP_OK && out)
        *out = {message.common, {ddp_message_u32(&message, 16), ddp_message_u32(&message, 20)}};
    return result;
}

int ddp_local_clock_pullup_read(const DdpPacketReader* packet, size_t offset,
                                DdpLocalClockPullup* out) {
    DdpMessageReader message;
    // Two 16-bit values from byte 16 end at 20.
    const int result = ddp_read_message_of(packet, offset, DDP_OP_LOCAL_CLOCK_PULLUP, 20, &message);
    // A null out still returns the validation result.
    if (result == DDP_OK && out)
        *out = {message.common, {ddp_message_u16(&message, 16), ddp_message_u16(&message, 18)}};
    return result;
}
