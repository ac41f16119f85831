// The host's receive path of the module link on a byte stream as the module sends it: frames
// of acknowledgements, network and routing replies and identity events with their 0xFF fill,
// fed byte by byte through the receive byte machine, decoded in place, opened as UHIP packets
// and, for DDP packets, walked message by message with each message's reader. The figure is
// the share of one core that decoding the UART's 115200 baud (11520 bytes a second) takes.
// Pure code: sim/board --no-daemon -- build/release/bin/bench_uhipframe
#include <time.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

#include <benchmark/benchmark.h>

#include "dante/link/bigendian.h"
#include "dante/link/cobs.h"
#include "dante/link/ddp_device.h"
#include "dante/link/ddp_fields.h"
#include "dante/link/ddp_names.h"
#include "dante/link/ddp_network.h"
#include "dante/link/ddp_packet.h"
#include "dante/link/ddp_routing.h"
#include "dante/link/link_result.h"
#include "dante/link/uhip_frame.h"
#include "dante/link/uhip_packet.h"

namespace {

// 115200 baud, 8 data bits, no parity, 1 stop bit.
constexpr double kUartBytesPerSecond = 115200.0 / 10;

using Bytes = std::vector<uint8_t>;

void append(Bytes& stream, const uint8_t* packet, size_t n) {
    uint8_t frame[600];
    const size_t k = cobs_encode(packet, n, frame + 1, sizeof frame - 2);
    const size_t length = uhip_frame_pad(frame, k, sizeof frame);
    if (length == 0)
        throw std::runtime_error("frame not formed");
    stream.insert(stream.end(), frame, frame + length);
}

// Wraps the DDP packet built by build into a UHIP packet and frames it.
template <class Build>
void appendDdp(Bytes& stream, Build build) {
    uint8_t buffer[516];
    DdpPacketWriter writer;
    ddp_packet_init_response(&writer, buffer + 8, sizeof buffer - 8);
    build(&writer);
    UhipPacketWriter packet;
    uhip_packet_init_write(&packet, buffer, sizeof buffer);
    if (uhip_packet_write_ddp(&packet, buffer + 8, writer.used) != DDP_OK)
        throw std::runtime_error("packet not written");
    append(stream, buffer, packet.written);
}

void networkBasic(DdpPacketWriter* writer) {
    DdpMessageWriter message;
    ddp_response_begin_with_body(writer, &message, DDP_OP_NETWORK_BASIC, 1, 0, 20);
    uint8_t* body = message.body;
    storeBe16(body + 4, 2);
    storeBe16(body + 6, 20);
    uint8_t* interfaces = ddp_heap_alloc(&message, body + 8, 40);
    for (int i = 0; i < 2; ++i) {
        uint8_t* record = interfaces + 20 * i;
        storeBe32(record + 4, 1000);
        const uint8_t mac[6] = {0x00, 0x1D, 0xC1, 0x0A, 0x0B, static_cast<uint8_t>(i)};
        memcpy(record + 8, mac, 6);
        storeBe16(record + 14, 1);
        storeBe16(record + 16, 16);
        uint8_t* address = ddp_heap_alloc(&message, record + 18, 16);
        storeBe16(address, 2);
        storeBe32(address + 4, 0xC0A80102);
        storeBe32(address + 8, 0xFFFFFF00);
    }
}

void rxChannels(DdpPacketWriter* writer) {
    DdpMessageWriter message;
    ddp_response_begin(writer, &message, DDP_OP_ROUTING_RX_CHAN_CONFIG_STATE, 4);
    uint8_t* list = nullptr;
    ddp_body_offset_list(&message, &list, 2);
    for (uint16_t id = 1; id <= 2; ++id) {
        uint8_t* record = ddp_add_rx_channel_record(&message, list, id, "ch", "ch");
        ddp_heap_string(&message, record + 20, "LINE IN 1");
        ddp_heap_string(&message, record + 22, "UltimoX");
    }
}

void identity(DdpPacketWriter* writer) {
    DdpMessageWriter message;
    ddp_response_begin_with_body(writer, &message, DDP_OP_DEVICE_IDENTITY, 0, 0, 20);
    ddp_heap_string(&message, message.body + 12, "Z100-0a0b0c");
}

Bytes recordedStream() {
    Bytes stream;
    const uint8_t ack[] = {1, 0, 0, 12, 1, 0, 0, 8, 1, 0, 0, 0};
    for (int round = 0; round < 25; ++round) {
        append(stream, ack, sizeof ack);
        appendDdp(stream, networkBasic);
        append(stream, ack, sizeof ack);
        appendDdp(stream, rxChannels);
        appendDdp(stream, identity);
    }
    return stream;
}

void startTimer(int) {}
void stopTimer() {}

// One packet as the host takes it; the number of DDP messages read.
int handle(uint8_t* packet, int encoded) {
    const size_t n = cobs_decode(packet, encoded, packet, kUhipMaxPacket);
    UhipPacketReader reader;
    if (n == 0 || uhip_packet_init_read(&reader, packet, n) != DDP_OK)
        return -1;
    const uint8_t* payload = nullptr;
    size_t length = 0;
    if (uhip_packet_read_ddp(&reader, &payload, &length) != DDP_OK)
        return 0;
    DdpPacketReader ddp;
    if (ddp_packet_init_read(&ddp, payload, length) != DDP_OK)
        return -1;
    int messages = 0;
    DdpMessageReader message;
    for (size_t offset = 0; ddp_packet_read_message(&ddp, &message, offset) == DDP_OK;
         offset = message.offset + message.length) {
        ++messages;
        switch (message.opcode) {
            case DDP_OP_NETWORK_BASIC: {
                DdpMessageReader basic;
                DdpNetworkBasicSummary summary;
                ddp_network_basic_response_read(&ddp, offset, &basic, nullptr, nullptr, &summary);
                DdpNetworkInterface interface;
                for (size_t i = 0; i < summary.interfaceCount; ++i)
                    ddp_network_interface(&basic, i, &interface);
                break;
            }
            case DDP_OP_ROUTING_RX_CHAN_CONFIG_STATE: {
                DdpMessageReader channels;
                uint16_t count = 0;
                ddp_routing_rx_chan_config_state_read(&ddp, offset, &channels, nullptr, nullptr,
                                                      &count);
                DdpRxChannel channel;
                for (size_t i = 0; i < count; ++i)
                    ddp_rx_channel_record(&channels, i, &channel);
                break;
            }
            default: {
                DdpDeviceIdentity who;
                ddp_device_identity_response_read(&ddp, offset, &who);
                break;
            }
        }
    }
    return messages;
}

double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9;
}

void BM_DecodeRecordedStream(benchmark::State& state) {
    const Bytes stream = recordedStream();
    UhipRxMachine machine;
    uint8_t buffer[524];
    int64_t frames = 0;
    const double cpuStart = threadCpuSeconds();
    for (auto _ : state) {
        for (uint8_t byte : stream) {
            int length = 0;
            if (uhip_rx_byte(&machine, byte, buffer, sizeof buffer, &length, startTimer, stopTimer,
                             1000) != DDP_OK)
                continue;
            if (handle(buffer, length) < 0)
                state.SkipWithError("a recorded frame did not decode");
            ++frames;
        }
    }
    const double cpu = threadCpuSeconds() - cpuStart;
    const double bytes = static_cast<double>(stream.size()) * state.iterations();
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    state.counters["frames"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    // CPU seconds per second of a UART that never pauses, in percent of one core.
    state.counters["uart_cpu_percent"] = 100 * cpu / (bytes / kUartBytesPerSecond);
}
BENCHMARK(BM_DecodeRecordedStream);

}  // namespace

BENCHMARK_MAIN();
