// Packets of every type and of sizes up to the largest the host decodes, written, encoded and
// framed as the host frames them, then fed byte by byte to the receive machine, decoded in
// place and read back.
#include <gtest/gtest.h>

#include "dante/link/cobs.h"
#include "dante/link/uhip_frame.h"
#include "dante/link/uhip_packet.h"
#include "hexbytes.h"

namespace {

// payloadOffset is the number of packet bytes ahead of the payload, header and type-specific
// fields together. It serves to work out the largest payload of that type.
struct Written {
    uint8_t type;
    size_t payloadOffset;
};

// Channel, port and address are fixed values because read() passes null for them; only the payload
// is compared in this test.
int write(UhipPacketWriter* writer, uint8_t type, const Bytes& payload) {
    switch (type) {
        case kUhipConmonPacketBridge:
            return uhip_packet_write_conmon_packet_bridge(writer, 2, payload.data(),
                                                          payload.size());
        case kUhipUdpPacketBridge:
            return uhip_packet_write_udp_packet_bridge(writer, 1, 9000, 0xEFFE327B, payload.data(),
                                                       payload.size());
        case kUhipDanteEvent:
            return uhip_packet_write_dante_event(writer, payload.data(), payload.size());
        default:
            return uhip_packet_write_ddp(writer, payload.data(), payload.size());
    }
}

// EXPECT_EQ does not leave the function on a failed read. If payload and length are still null and
// zero, the result is empty and the caller's comparison fails too.
Bytes read(const UhipPacketReader& reader, uint8_t type) {
    const uint8_t* payload = nullptr;
    size_t length = 0;
    int result;
    switch (type) {
        case kUhipConmonPacketBridge:
            result = uhip_packet_read_conmon_packet_bridge(&reader, nullptr, &payload, &length);
            break;
        case kUhipUdpPacketBridge:
            result = uhip_packet_read_udp_packet_bridge(&reader, nullptr, nullptr, nullptr,
                                                        &payload, &length);
            break;
        case kUhipDanteEvent:
            result = uhip_packet_read_dante_event(&reader, &payload, &length);
            break;
        default:
            result = uhip_packet_read_ddp(&reader, &payload, &length);
            break;
    }
    EXPECT_EQ(0, result);
    return Bytes(payload, payload + length);
}

TEST(LinkRoundTrip, CarriesEveryPacketTypeAndSizeAcrossTheFraming) {
    const Written types[] = {{kUhipConmonPacketBridge, 12},
                             {kUhipUdpPacketBridge, 16},
                             {kUhipDanteEvent, 8},
                             {kUhipDanteDeviceProtocol, 8}};
    // One machine takes all the frames in turn, so state left over from one frame would spoil the
    // next.
    UhipRxMachine machine;
    uint8_t received[524];
    int frames = 0;
    for (const Written& type : types) {
        // Header and fields count towards the limit, so a UDP bridge packet carries 8 payload
        // bytes fewer than a DDP packet.
        const size_t largest = kUhipMaxPacket - type.payloadOffset;
        for (size_t n : {size_t{1}, size_t{21}, size_t{253}, size_t{254}, size_t{255}, largest}) {
            Bytes payload(n);
            // Zeros fall at 5, 102, 199 and so on, and wherever the sum wraps to 0. Adding n
            // shifts the pattern from size to size.
            for (size_t i = 0; i < n; ++i)
                payload[i] = static_cast<uint8_t>(i % 97 == 5 ? 0 : i * 13 + n);
            uint8_t buffer[544];
            UhipPacketWriter writer;
            ASSERT_EQ(0, uhip_packet_init_write(&writer, buffer + 4, 516));
            ASSERT_EQ(0, write(&writer, type.type, payload)) << int(type.type) << " " << n;
            // Byte 0 stays free for the opening delimiter. The packet sits 3 bytes after its
            // encoding because the output gains a code byte at the start and another for each full
            // block of 254, and must not overtake input not yet read.
            const size_t k = cobs_encode(buffer + 4, writer.written, buffer + 1, sizeof buffer - 1);
            const size_t length = uhip_frame_pad(buffer, k, sizeof buffer);
            ASSERT_NE(0u, length);
            ASSERT_EQ(0u, length % 32);

            int encoded = -1;
            int completed = 0;
            for (size_t i = 0; i < length; ++i) {
                // The timer callbacks may be null. A result of 0 marks the byte that completes a
                // packet, which has to happen once per frame, fill included.
                if (uhip_rx_byte(&machine, buffer[i], received, sizeof received, &encoded, nullptr,
                                 nullptr, 1000) == 0)
                    ++completed;
            }
            ASSERT_EQ(1, completed) << int(type.type) << " " << n;
            // Decoding onto its own input works because each code byte is read before the data it
            // covers is written, so writing stays behind reading.
            const size_t decoded = cobs_decode(received, encoded, received, kUhipMaxPacket);
            ASSERT_EQ(writer.written, decoded);
            UhipPacketReader reader;
            ASSERT_EQ(0, uhip_packet_init_read(&reader, received, decoded));
            uint8_t readType = 0;
            uhip_packet_read_get_type(&reader, &readType);
            EXPECT_EQ(type.type, readType);
            EXPECT_EQ(hexText(payload), hexText(read(reader, type.type)));
            ++frames;
        }
    }
    // Four types times six sizes.
    EXPECT_EQ(24, frames);
}

}  // namespace
