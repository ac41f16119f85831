// Bytes as they come off the module's UART, through the receive byte machine and, for every
// packet it completes, the host's in-place COBS decoding and the UHIP readers. The first byte
// sets how many milliseconds pass per byte, so that reassembly time-outs happen as well.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "dante/link/cobs.h"
#include "dante/link/link_result.h"
#include "dante/link/uhip_frame.h"
#include "dante/link/uhip_packet.h"
#include "dante/link/uhip_timer.h"

namespace {

UhipTimer rxTimer;
uint32_t nowMs = 0;

void startTimer(int ms) {
    uhip_timer_start(&rxTimer, ms, nowMs);
}

void stopTimer() {
    uhip_timer_stop(&rxTimer);
}

void readPacket(const uint8_t* packet, size_t n) {
    UhipPacketReader reader;
    if (uhip_packet_init_read(&reader, packet, n) != DDP_OK)
        return;
    uint8_t type = 0;
    uhip_packet_read_get_type(&reader, &type);
    const uint8_t* payload = nullptr;
    size_t length = 0;
    uint16_t channel = 0, port = 0;
    uint32_t address = 0;
    int result = DDP_ERR_MALFORMED;
    switch (type) {
        case kUhipProtocolControl:
            uhip_packet_read_protocol_control(&reader, &type);
            return;
        case kUhipConmonPacketBridge:
            result = uhip_packet_read_conmon_packet_bridge(&reader, &channel, &payload, &length);
            break;
        case kUhipUdpPacketBridge:
            result = uhip_packet_read_udp_packet_bridge(&reader, &channel, &port, &address,
                                                        &payload, &length);
            break;
        case kUhipDanteEvent:
            result = uhip_packet_read_dante_event(&reader, &payload, &length);
            break;
        case kUhipDanteDeviceProtocol:
            result = uhip_packet_read_ddp(&reader, &payload, &length);
            break;
        default:
            return;
    }
    // Every payload handed out lies inside what was received.
    if (result == DDP_OK && length > 0 &&
        (payload < packet || payload + length > packet + n || length > kUhipMaxPacket))
        abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const uint32_t msPerByte = data[0];
    UhipRxMachine machine;
    uhip_timer_init(&rxTimer);
    nowMs = 0;
    uint8_t buffer[524];
    uint8_t copy[524];
    for (size_t i = 1; i < size; ++i) {
        nowMs += msPerByte;
        if (uhip_timer_expired(&rxTimer, nowMs)) {
            uhip_rx_discard(&machine);
            uhip_timer_stop(&rxTimer);
        }
        int length = -1;
        if (uhip_rx_byte(&machine, data[i], buffer, sizeof buffer, &length, startTimer, stopTimer,
                         1000) != DDP_OK)
            continue;
        if (length <= 0 || length > static_cast<int>(kUhipMaxEncodedPacket))
            abort();
        memcpy(copy, buffer, length);
        const size_t n = cobs_decode(buffer, length, buffer, kUhipMaxPacket);
        if (n == 0)
            continue;
        // What decodes encodes again to something that decodes to the same bytes.
        uint8_t encoded[540];
        const size_t k = cobs_encode(buffer, n, encoded, sizeof encoded);
        uint8_t again[524];
        if (k == 0 || cobs_decode(encoded, k, again, sizeof again) != n ||
            memcmp(again, buffer, n) != 0)
            abort();
        readPacket(buffer, n);
    }
    return 0;
}
