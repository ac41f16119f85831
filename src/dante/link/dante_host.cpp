/*
 * Runs the host's end of the module link: requests marked as bits are built, framed and written
 * one at a time, and received bytes are assembled, decoded and handed to the reply handlers. One
 * thread calls dante_host_start and then repeats the timer, send and receive steps. A sent request
 * moves the state from idle to awaiting an acknowledgement, and a protocol-control packet or two
 * timeouts bring it back to idle. Other threads add subscription changes to a ring queue under
 * hostMutex. Packets are wrapped, encoded and decoded in place in two static buffers.
 */
#include "dante/link/dante_host.h"

#include <array>
#include <cstring>
#include <mutex>
#include <string>

#include "dante/link/cobs.h"
#include "dante/link/dante_reply.h"
#include "dante/link/dantehostport.h"
#include "dante/link/ddp_audio.h"
#include "dante/link/ddp_clock.h"
#include "dante/link/ddp_device.h"
#include "dante/link/ddp_names.h"
#include "dante/link/ddp_network.h"
#include "dante/link/ddp_packet.h"
#include "dante/link/ddp_routing.h"
#include "dante/link/link_print.h"
#include "dante/link/link_result.h"
#include "dante/link/uhip_frame.h"
#include "dante/link/uhip_hostcpu.h"
#include "dante/link/uhip_packet.h"

namespace {

constexpr int kAckTimeoutMs = 1000;
constexpr int kRxTimeoutMs = 1000;
// Bytes taken from the transport at a time.
constexpr unsigned kReadPiece = 32;

// The receive buffer holds one packet's encoded bytes (the byte machine stores at most 520),
// decoded in place.
constexpr size_t kRxBufferSize = 524;
// The transmit frame buffer: the frame from 0, the UHIP packet built at 4, the DDP packet at 12,
// so the UHIP header wraps the DDP packet without a copy; COBS encodes from 4 to 1.
constexpr size_t kTxBufferSize = 544;
constexpr size_t kUhipOffset = 4;
// A 516-byte packet without zeros gains three code bytes when encoded, one at its start and one
// after each of two 254-byte blocks. That is exactly the gap between offsets 4 and 1, so the
// encoder does not write over a byte it has yet to read.
constexpr size_t kUhipRoom = 516;
constexpr size_t kDdpOffset = 12;
constexpr size_t kDdpRoom = 504;

// The bridge test packets carry this many bytes of an all-zero payload.
constexpr size_t kTestPayloadBytes = 21;
constexpr uint8_t kTestPayload[kTestPayloadBytes] = {};
constexpr uint16_t kUdpTestPort = 9000;
// 239.254.50.123
constexpr uint32_t kUdpTestAddress = 0xEFFE327B;

// The receive channels whose status the query asks for.
constexpr uint32_t kQueryFirstChannel = 1;
constexpr uint32_t kQueryLastChannel = 2;

// One change waiting in the queue. The names are copied in, so the caller's strings may go once
// the call returns; each array has one byte more than the longest name for its terminator.
struct Subscription {
    int rxChannel = 0;
    // Send the names (subscribe); without them the request removes the subscription.
    bool subscribe = false;
    char txChannel[kDanteNameLength + 1] = {};
    char txDevice[kDanteNameLength + 1] = {};
};

// What the subscription calls change from text-command threads, under hostMutex.
struct SharedState {
    uint32_t txState = 0;
    // One bit for each request, so a request marked twice before it goes out is sent once.
    // Subscription changes carry arguments and wait in the queue, with one bit standing for all of
    // them.
    uint32_t pending = 0;
};

// What only the link thread touches.
struct LinkState {
    DanteHostCounters counters;
    // The request id that the next response must carry. 0 matches no response, since a message
    // with id 0 is taken as an event.
    uint16_t expectedId = 0;
    // Failed writes of the request of this bit, in a row.
    int failedBit = -1;
    int failures = 0;
};

// Guards shared, the subscription queue and lastRxChannel. Never held across the UART.
std::mutex hostMutex;
SharedState shared;
LinkState linkState;
std::array<Subscription, kDanteSubscriptionQueue> queue;
size_t queueHead = 0;
size_t queueCount = 0;
// The receive channel of the latest subscription change, which the unsubscribe request names.
int lastRxChannel = 0;

uint8_t rxBuffer[kRxBufferSize];
UhipRxMachine rxMachine;
// Acknowledgements, test packets and requests are all built here, without a lock. Each is written
// out before the next is begun, so the send step must run on one thread only.
uint8_t txBuffer[kTxBufferSize];

// Takes a name into a field, cut to the field's length.
void copyName(char* field, const char* name) {
    // strncat needs an empty string to append to and always adds the terminator, so a name that is
    // too long is cut and still ends properly. A null name leaves the field empty.
    field[0] = '\0';
    if (name)
        strncat(field, name, kDanteNameLength);
}

int buildSubscription(DdpPacketWriter* writer, uint16_t requestId, const Subscription& s) {
    DdpRxSubscription entry;
    entry.rxChannel = static_cast<uint32_t>(s.rxChannel);
    if (s.subscribe) {
        entry.txChannel = s.txChannel;
        entry.txDevice = s.txDevice;
    }
    return ddp_routing_rx_subscribe_set_request(writer, requestId, 1, &entry);
}

constexpr uint16_t kSubscribeRequestId = 3;

// Whether the request can be built at all: checked when it is asked for, so that a request the
// module can never be sent is refused then rather than tried for ever.
bool buildable(const Subscription& s) {
    // The trial goes into a buffer on the caller's stack, because the link thread may be filling
    // txBuffer at the same moment. It has the same room as the real request, so one that would not
    // fit there is refused here.
    uint8_t scratch[kDdpRoom];
    DdpPacketWriter writer;
    return ddp_packet_init_write(&writer, scratch, sizeof scratch) == DDP_OK &&
           buildSubscription(&writer, kSubscribeRequestId, s) == DDP_OK;
}

DanteQueueResult queueSubscription(const Subscription& s) {
    if (!buildable(s))
        return DanteQueueResult::kCannotBeSent;
    std::lock_guard<std::mutex> lock(hostMutex);
    if (queueCount == queue.size())
        return DanteQueueResult::kQueueFull;
    // The first free slot lies queueCount places after the head. With the head in the last slot
    // and one change waiting, the new one goes into slot 0.
    queue[(queueHead + queueCount) % queue.size()] = s;
    ++queueCount;
    lastRxChannel = s.rxChannel;
    shared.pending |= danteBit(kDanteSubscribeBit) | danteBit(kDanteRxChannelQueryBit);
    return DanteQueueResult::kQueued;
}

// The requests whose arguments are fixed: their request id, progress line and builder.
struct FixedRequest {
    int bit;
    uint16_t requestId;
    const char* progress;
    int (*build)(DdpPacketWriter* writer, uint16_t requestId);
};

// Entries are found by their bit, so their order here does not decide the order of sending.
// buildRequest looks here first: an entry with the bit of a request that it builds itself would
// take that request's place. dante_host_start marks only the first entry; the others go out when
// dante_host_set_pending marks their bits.
const FixedRequest kFixedRequests[] = {
    {kDanteNetworkBasicBit, 1, "Sending DDP network basic request to query network interface",
     ddp_network_basic_request},
    {4, 2, "Sending DDP network config request to configure a static IP address",
     [](DdpPacketWriter* writer, uint16_t id) {
         const DdpNetworkAddressesHost addresses{0xA9FE2C21, 0xFFFF0000, 0xA9FE0001};
         return ddp_network_config_request_host(writer, id, 0, 4, &addresses, nullptr, nullptr);
     }},
    {7, 4,
     "Sending a DDP routing multicast Tx flow configuration request to create a Tx multicast "
     "flow",
     [](DdpPacketWriter* writer, uint16_t id) {
         static const uint16_t slots[] = {1, 2};
         DdpFlowDescription flow;
         flow.flowId = 2;
         flow.name = "Tx Mcast Flow";
         flow.values16[0] = 24;
         flow.values16[1] = 32;
         ddp_flow_description_set_slots(&flow, 2, slots);
         return ddp_routing_mcast_tx_flow_request(writer, id, &flow);
     }},
    {8, 5, "Sending a DDP routing flow delete request to delete a flow",
     [](DdpPacketWriter* writer, uint16_t id) {
         return ddp_routing_flow_delete_request(writer, id, 2, 2, 256);
     }},
    {9, 6, "Sending a DDP device upgrade request to upgrade the firmware on the device",
     [](DdpPacketWriter* writer, uint16_t id) {
         DdpUpgradeArgs args;
         args.first = 3;
         DdpUpgradeBusInterface bus;
         bus.type = 3;
         bus.rate = 3125000;
         bus.length = 410004;
         memset(bus.clockedParams, 2, sizeof bus.clockedParams);
         return ddp_device_upgrade_bus_request(writer, id, args, &bus);
     }},
    {10, 7,
     "Sending a DDP audio sample rate configuration request to configure the sample rate on the "
     "device",
     [](DdpPacketWriter* writer, uint16_t id) {
         return ddp_audio_srate_request(writer, id, 0, 0);
     }},
    {11, 8, "Sending a DDP clock pullup request to configure the clock pullup on the device",
     [](DdpPacketWriter* writer, uint16_t id) {
         const DdpClockPullupSetting setting{1, 1};
         return ddp_clock_pullup_request(writer, id, &setting);
     }},
    {12, 9, "Sending DDP GPIO control message to set GPIO outputs",
     [](DdpPacketWriter* writer, uint16_t id) {
         return ddp_device_gpio_request(writer, id, 112, 48);
     }},
    {13, 10, "Sending DDP Switch LED control message to turn off Switch LEDs",
     [](DdpPacketWriter* writer, uint16_t id) {
         return ddp_device_switch_led_request(writer, id, 1);
     }},
    {14, 11, "Sending DDP Device Lock/Unlock query message", ddp_device_lock_query},
    {15, 12, "Sending DDP Audio Signal Presence Config control message to turn on signal presence",
     [](DdpPacketWriter* writer, uint16_t id) {
         return ddp_audio_signal_presence_request(writer, id, 1, 2);
     }},
    {16, 13, "Sending DDP Device Dante Domain query message", ddp_device_dante_domain_query},
    {17, 14, "Sending DDP Device switch status query message", ddp_device_switch_status_query},
    {18, 15, "Sending DDP Device manufacturer message",
     [](DdpPacketWriter* writer, uint16_t id) {
         DdpDeviceManfInfo info;
         info.manufacturerName = "MyTestManf";
         info.modelName = "MyTestModel";
         info.versionText = "MyTestVersion";
         const uint32_t values[6] = {1, 2, 3, 4, 5, 6};
         memcpy(info.values, values, sizeof values);
         return ddp_device_manf_request(writer, id, &info);
     }},
};

const FixedRequest* fixedRequest(int bit) {
    for (const FixedRequest& request : kFixedRequests) {
        if (request.bit == bit)
            return &request;
    }
    return nullptr;
}

// Encoding starts at byte 1, which leaves byte 0 to uhip_frame_pad and one byte less of room. A
// result of 0 counts as a failure in sendPacket.
size_t encodeFrame(size_t packetLength) {
    const size_t k =
        cobs_encode(txBuffer + kUhipOffset, packetLength, txBuffer + 1, kTxBufferSize - 1);
    return uhip_frame_pad(txBuffer, k, kTxBufferSize);
}

// Frames the UHIP packet written at kUhipOffset and writes it: true when all of it went out.
bool sendPacket(const UhipPacketWriter& packet) {
    // Encoding overwrites the packet in place, so a retry has to build it again. A write that
    // takes only part of the frame counts as failed.
    const size_t length = encodeFrame(packet.written);
    return length > 0 && uhip_hostcpu_transport_write(txBuffer, static_cast<unsigned>(length)) ==
                             static_cast<int>(length);
}

UhipPacketWriter startPacket() {
    UhipPacketWriter packet;
    uhip_packet_init_write(&packet, txBuffer + kUhipOffset, kUhipRoom);
    return packet;
}

// Wraps the DDP packet of n bytes built at kDdpOffset into a UHIP packet and sends it: 0, 2
// when not all of the frame was written, or the UHIP writer's code.
int sendDdp(size_t n) {
    UhipPacketWriter packet = startPacket();
    const int result = uhip_packet_write_ddp(&packet, txBuffer + kDdpOffset, n);
    if (result != DDP_OK)
        return result;
    return sendPacket(packet) ? DDP_OK : kLinkNotSent;
}

// Several packets received since the last send step share one acknowledgement, as they set the
// same bit. The bit is cleared only after a successful write, so a failed one is tried again at
// the next step. txState is left alone: an acknowledgement expects none in return.
void sendAck() {
    link_printf("Sending UHIP ACK\n");
    UhipPacketWriter packet = startPacket();
    if (uhip_packet_write_protocol_control(&packet, kUhipAckSuccess) != DDP_OK ||
        !sendPacket(packet))
        return;
    std::lock_guard<std::mutex> lock(hostMutex);
    ++linkState.counters.acksSent;
    shared.pending &= ~danteBit(kDanteAckBit);
}

// What became of one try to send. dante_host_process_tx gives up an unbuildable request on the
// first try, and an unwritable one after kDanteSendTries failures in a row.
enum class Attempt {
    kSent,
    // The request cannot go out yet and stays pending.
    kWaiting,
    kNotBuilt,
    kNotWritten,
};

// Test packets go straight into a UHIP packet without a DDP message, so they carry no request id
// to match a response by.
Attempt sendTestPacket(int bit) {
    UhipPacketWriter packet = startPacket();
    const int result =
        bit == 1
            ? uhip_packet_write_conmon_packet_bridge(&packet, kUhipConmonStatusChannel,
                                                     kTestPayload, kTestPayloadBytes)
            : uhip_packet_write_udp_packet_bridge(&packet, kUhipUdpBroadcastChannel, kUdpTestPort,
                                                  kUdpTestAddress, kTestPayload, kTestPayloadBytes);
    if (result != DDP_OK)
        return Attempt::kNotBuilt;
    return sendPacket(packet) ? Attempt::kSent : Attempt::kNotWritten;
}

// What the requests that are not fixed take from the client's state.
struct RequestArgs {
    Subscription subscription;
    int unsubscribeChannel = 0;
};

// Builds the DDP request of bit into the transmit buffer: the builder's result, with the
// packet's length in *length and its request id in *requestId.
int buildRequest(int bit, const RequestArgs& args, size_t* length, uint16_t* requestId) {
    DdpPacketWriter writer;
    int result = ddp_packet_init_write(&writer, txBuffer + kDdpOffset, kDdpRoom);
    if (result != DDP_OK)
        return result;
    if (const FixedRequest* request = fixedRequest(bit)) {
        link_printf("%s\n", request->progress);
        *requestId = request->requestId;
        result = request->build(&writer, request->requestId);
    } else if (bit == kDanteSubscribeBit) {
        link_printf("Sending a DDP routing Rx subscribe set request to subscribe channels\n");
        *requestId = kSubscribeRequestId;
        result = buildSubscription(&writer, *requestId, args.subscription);
    } else if (bit == kDanteRxChannelQueryBit) {
        link_printf("Sending DDP sub channels query request with request id\n");
        link_printf("Sending a DDP routing Rx subscribe query request to subscribe channels\n");
        *requestId = 4;
        result = ddp_routing_rx_chan_config_state_request(&writer, *requestId, kQueryFirstChannel,
                                                          kQueryLastChannel);
    } else if (bit == kDanteDeviceIdentityBit) {
        *requestId = 0;
        DanteHostPort* port = uhip_hostcpu_port();
        const std::string name = port ? port->GetDanteMacString() : std::string();
        result = ddp_device_identity_request(&writer, *requestId, name.c_str());
    } else if (bit == kDanteLastRequestBit) {
        link_printf("Sending a DDP routing Rx unsubscribe set request to unsubscribe channels\n");
        *requestId = 16;
        const auto channel = static_cast<uint32_t>(args.unsubscribeChannel);
        result = ddp_routing_rx_unsub_chan_request(&writer, *requestId, channel, channel);
    } else {
        // An unknown bit must fail here: the request is then given up and its bit cleared. Left
        // pending, it could be the lowest bit at every step and block the requests above it.
        result = DDP_ERR_ARGUMENT;
    }
    *length = writer.used;
    return result;
}

// The friendly name is formed from the module's MAC address, which its NETWORK_BASIC reply
// gives: until then the name cannot be sent.
bool macKnown() {
    DanteHostPort* port = uhip_hostcpu_port();
    if (!port)
        return false;
    const DanteReplyState::Mac mac = port->replyState().macAddress();
    // Only the three bytes that GetDanteMacString puts into the name count: an address ending in
    // 00 00 01 is known, one ending in three zero bytes is taken as not yet reported.
    return mac[3] != 0 || mac[4] != 0 || mac[5] != 0;
}

// Sends the request of bit: its request id in *requestId, and whether the module's response
// will carry it in *answered.
Attempt sendRequest(int bit, const RequestArgs& args, uint16_t* requestId, bool* answered) {
    if (bit == 1 || bit == 2) {
        *answered = false;
        return sendTestPacket(bit);
    }
    *answered = true;
    // While this request waits, its bit stays set and no request with a higher bit goes out. The
    // network basic request, whose reply brings the address, must therefore have a lower bit.
    if (bit == kDanteDeviceIdentityBit && !macKnown()) {
        link_printf("Failed to get dante card mac address\r\n");
        return Attempt::kWaiting;
    }
    size_t length = 0;
    if (buildRequest(bit, args, &length, requestId) != DDP_OK)
        return Attempt::kNotBuilt;
    return sendDdp(length) == DDP_OK ? Attempt::kSent : Attempt::kNotWritten;
}

// The request of bit is done with (sent or given up): its bit is cleared, for a subscription
// once no further one waits behind it. Called with hostMutex held.
void finishRequest(int bit) {
    if (bit == kDanteSubscribeBit && queueCount > 0) {
        // With three changes waiting, the first two calls move the head on and leave the bit set,
        // so the next change goes out in turn; the third empties the queue and clears the bit.
        queueHead = (queueHead + 1) % queue.size();
        --queueCount;
        if (queueCount > 0)
            return;
    }
    shared.pending &= ~danteBit(bit);
}

// Takes hostMutex itself, so the caller must not hold it. The failure count starts afresh, because
// the next queued subscription uses the same bit and would otherwise inherit this one's failures.
void giveUp(int bit, const char* why) {
    link_printf("ERROR request %d %s - giving it up\n", bit, why);
    std::lock_guard<std::mutex> lock(hostMutex);
    ++linkState.counters.requestsGivenUp;
    linkState.failures = 0;
    finishRequest(bit);
}

// A lower bit means an earlier turn, whatever the order in which requests were marked. The result
// is -1 when nothing is waiting.
int lowestRequestBit(uint32_t pending) {
    for (int bit = 1; bit <= kDanteLastRequestBit; ++bit) {
        if (pending & danteBit(bit))
            return bit;
    }
    return -1;
}

void printPayload(const uint8_t* payload, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        link_printf("[%.2x] ", payload[i]);
        if (i % 16 == 15 || i + 1 == n)
            link_printf("\n");
    }
}

void handleProtocolControl(const UhipPacketReader& packet) {
    uint8_t type = 0;
    if (uhip_packet_read_protocol_control(&packet, &type) != DDP_OK)
        return;
    link_printf("Received UHIP Protocol Control type=%s\n",
                uhip_protocol_control_type_to_string(type));
    link_printf("\n");
    std::lock_guard<std::mutex> lock(hostMutex);
    ++linkState.counters.protocolControlPackets;
    // A success and every error alike end the wait: the request is not sent again.
    if (type >= kUhipAckSuccess && type <= kUhipErrorTimeout) {
        // The timer is stopped along with the return to idle; left running, it would expire in a
        // state that dante_host_process_timers does not expect.
        uhip_hostcpu_tx_timer_stop();
        shared.txState = kDanteTxIdle;
    }
}

void handleConmon(const UhipPacketReader& packet) {
    uint16_t channel = 0;
    const uint8_t* payload = nullptr;
    size_t n = 0;
    if (uhip_packet_read_conmon_packet_bridge(&packet, &channel, &payload, &n) != DDP_OK)
        return;
    ++linkState.counters.conmonPackets;
    link_printf("Received ConMon Packet Bridge Packet chan=%s payload_length=%u payload=\n",
                uhip_conmon_channel_to_string(channel), static_cast<unsigned>(n));
    link_printf("\n");
    printPayload(payload, n);
}

// The first block must be the packet header; the messages follow it end to end. With a header
// block of 8 bytes and a first message of 12, messages are read at offsets 8 and 20. The walk ends
// at the first offset where no message can be read.
void walkDdp(const uint8_t* bytes, size_t n) {
    DdpPacketReader packet;
    if (ddp_packet_init_read(&packet, bytes, n) != DDP_OK)
        return;
    uint16_t blockLength = 0;
    uint16_t blockOpcode = 0;
    if (ddp_packet_read_block_header(&packet, 0, &blockLength, &blockOpcode) != DDP_OK) {
        link_printf("Failed to read block header\n");
        return;
    }
    if (blockOpcode != kDdpPacketHeaderOpcode) {
        link_printf("Unexpected opcode: 0x%04X in the block header, expected 0x0001\n",
                    blockOpcode);
        return;
    }
    ++linkState.counters.ddpPackets;
    DanteHostPort* port = uhip_hostcpu_port();
    DdpMessageReader message;
    for (size_t offset = blockLength; ddp_packet_read_message(&packet, &message, offset) == DDP_OK;
         offset += message.length) {
        const char* opcodeName = ddp_opcode_to_string(message.opcode);
        const uint16_t status = ddp_message_status(&message);
        // A message with an error status ends the walk, so the messages behind it are dropped too;
        // those before it have already been handled.
        if (status != 0) {
            link_printf(
                "ERROR DDP message received with status %s for opcode %s - discarding packet\n",
                ddp_status_to_string(status), opcodeName);
            return;
        }
        const uint16_t requestId = ddp_message_request_id(&message);
        if (requestId != 0) {
            link_printf("Received %s for %s\n", "response", opcodeName);
            link_printf("\n");
            if (requestId != linkState.expectedId) {
                link_printf(
                    "ERROR DDP request ID in response does not match with request message - "
                    "discarding packet\n");
                return;
            }
            // One request is matched by one response message: after id 1 was accepted, another
            // response with id 1 is compared with 0 and discarded.
            linkState.expectedId = 0;
        } else {
            link_printf("Received %s for %s\n", "event", opcodeName);
            link_printf("\n");
        }
        const DanteReplyHandler handler = dante_host_reply_handler(message.opcode);
        if (!handler)
            link_printf("Unsupported / Unknown DDP msg: opcode=0x%04x - %s\n", message.opcode,
                        opcodeName);
        else if (port)
            handler(&packet, offset, port->replyState());
    }
}

void handleDecoded(const uint8_t* packet, size_t n) {
    UhipPacketReader reader;
    if (uhip_packet_init_read(&reader, packet, n) != DDP_OK) {
        ++linkState.counters.malformedPackets;
        link_printf("ERROR UHIP malformed [uhip_packet_init_read()] - discarding packet!\n");
        return;
    }
    uint8_t type = 0;
    if (uhip_packet_read_get_type(&reader, &type) != DDP_OK) {
        ++linkState.counters.malformedPackets;
        link_printf("ERROR UHIP malformed [uhip_packet_read_get_type()] - discarding packet!\n");
        return;
    }
    // Protocol-control packets are not acknowledged; answering an acknowledgement with another
    // could go on without end.
    if (type == kUhipProtocolControl) {
        handleProtocolControl(reader);
        return;
    }
    // A type inside this range that is neither ConMon nor DDP is acknowledged and otherwise
    // ignored; one outside it is dropped without an acknowledgement.
    if (type < kUhipConmonPacketBridge || type > kUhipDanteDeviceProtocol)
        return;
    // Acknowledged before its contents are read, so a packet that does not read is too.
    dante_host_set_pending(danteBit(kDanteAckBit));
    if (type == kUhipConmonPacketBridge)
        handleConmon(reader);
    else if (type == kUhipDanteDeviceProtocol)
        walkDdp(packet + kUhipHeaderSize, n - kUhipHeaderSize);
}

}  // namespace

// The subscription queue is kept, so changes asked for before a link ran, or left over from an
// earlier one, are still sent; dante_host_start marks their bit again.
void dante_host_tx_reset() {
    std::lock_guard<std::mutex> lock(hostMutex);
    shared = SharedState{};
    linkState = LinkState{};
}

void dante_host_start() {
    dante_host_tx_reset();
    uhip_hostcpu_rx_timer_init();
    uhip_hostcpu_tx_timer_init();
    dante_host_rx_buffer_clear();
    // The lock is taken only now because dante_host_tx_reset takes it too, and one thread must not
    // lock a std::mutex twice.
    std::lock_guard<std::mutex> lock(hostMutex);
    // An assignment, so bits set since the reset are replaced. A subscription queued in that time
    // is not lost, as the queue's count decides its bit below.
    shared.pending = danteBit(kDanteNetworkBasicBit) | danteBit(kDanteDeviceIdentityBit) |
                     danteBit(kDanteRxChannelQueryBit);
    if (queueCount > 0)
        shared.pending |= danteBit(kDanteSubscribeBit);
    shared.txState = kDanteTxIdle;
}

void dante_host_rx_buffer_clear() {
    // Clears only the first three bytes. The byte machine is not reset here, which is why dropping
    // a half-received packet also needs uhip_rx_discard.
    memset(rxBuffer, 0, 3);
}

void dante_host_process_timers() {
    if (uhip_hostcpu_rx_timer_expired()) {
        // A packet that stopped arriving half-way is dropped whole.
        ++linkState.counters.rxTimeouts;
        dante_host_rx_buffer_clear();
        uhip_rx_discard(&rxMachine);
        uhip_hostcpu_rx_timer_stop();
    }
    if (!uhip_hostcpu_tx_timer_expired())
        return;
    std::lock_guard<std::mutex> lock(hostMutex);
    switch (shared.txState) {
        // Nothing is sent again: the request was finished as soon as it was written. The module
        // gets another 1000 ms to answer before the next request may go out.
        case kDanteTxAwaitingAck:
            uhip_hostcpu_tx_timer_stop();
            ++linkState.counters.ackTimeouts;
            shared.txState = kDanteTxSecondWait;
            uhip_hostcpu_tx_timer_start(kAckTimeoutMs);
            break;
        case kDanteTxSecondWait:
            // Given up: the next pending request goes out at the next send step.
            uhip_hostcpu_tx_timer_stop();
            shared.txState = kDanteTxIdle;
            break;
        default:
            link_printf("ERROR tx timer fired in unknown state\n");
            break;
    }
}

void dante_host_process_tx() {
    if (dante_host_is_pending(danteBit(kDanteAckBit)))
        sendAck();
    RequestArgs args;
    int bit = -1;
    {
        // The lock covers only the choice of the request and the copying of its arguments, since
        // writing to the UART can block. Changes queued meanwhile go behind the head, so the one
        // copied here is still the one that finishRequest removes.
        std::lock_guard<std::mutex> lock(hostMutex);
        if (shared.txState != kDanteTxIdle)
            return;
        bit = lowestRequestBit(shared.pending);
        if (queueCount > 0)
            args.subscription = queue[queueHead];
        args.unsubscribeChannel = lastRxChannel;
    }
    if (bit < 0)
        return;
    uint16_t requestId = 0;
    bool answered = false;
    switch (sendRequest(bit, args, &requestId, &answered)) {
        case Attempt::kWaiting:
            return;
        case Attempt::kNotBuilt:
            giveUp(bit, "cannot be built");
            return;
        case Attempt::kNotWritten:
            // The count belongs to one bit, so a failure of another request starts it from 0. The
            // failed request stays pending, and the next send step builds it anew.
            if (linkState.failedBit != bit) {
                linkState.failedBit = bit;
                linkState.failures = 0;
            }
            if (++linkState.failures >= kDanteSendTries)
                giveUp(bit, "cannot be written");
            return;
        case Attempt::kSent:
            break;
    }
    // Set before this thread goes on to read, so the response finds its id in place. Test packets
    // leave the id as it was.
    if (answered)
        linkState.expectedId = requestId;
    else if (bit == 1)
        ++linkState.counters.conmonTestsSent;
    else
        ++linkState.counters.udpTestsSent;
    std::lock_guard<std::mutex> lock(hostMutex);
    linkState.failures = 0;
    finishRequest(bit);
    shared.txState = kDanteTxAwaitingAck;
    uhip_hostcpu_tx_timer_start(kAckTimeoutMs);
}

void dante_host_process_rx() {
    // A piece may end inside a packet or hold the end of one and the start of the next, so the
    // bytes go singly through rxMachine. Timers and requests get their turn only once the
    // transport gives no more bytes or an error.
    uint8_t bytes[kReadPiece];
    for (;;) {
        const int n = uhip_hostcpu_transport_read(bytes, sizeof bytes);
        if (n <= 0)
            return;
        for (int i = 0; i < n; ++i) {
            int length = 0;
            const int result =
                uhip_rx_byte(&rxMachine, bytes[i], rxBuffer, sizeof rxBuffer, &length,
                             uhip_hostcpu_rx_timer_start, uhip_hostcpu_rx_timer_stop, kRxTimeoutMs);
            if (result == DDP_ERR_NO_SPACE) {
                ++linkState.counters.rxOverflows;
                dante_host_rx_buffer_clear();
            } else if (result == DDP_OK) {
                // Handled before the next byte is fed in, because that byte may already overwrite
                // rxBuffer.
                dante_host_handle_packet(rxBuffer, length);
            }
        }
    }
}

// Decodes over the encoded bytes, so the caller's buffer is changed. A length of 0 or less counts
// as a decode error. rxBuffer is cleared on every path, even when packet points elsewhere.
void dante_host_handle_packet(uint8_t* packet, int n) {
    const size_t decoded =
        n > 0 ? cobs_decode(packet, static_cast<size_t>(n), packet, kUhipMaxPacket) : 0;
    if (decoded == 0) {
        ++linkState.counters.cobsErrors;
        link_printf("ERROR COBS decode error - discarding packet!\n");
    } else {
        handleDecoded(packet, decoded);
    }
    dante_host_rx_buffer_clear();
}

DanteQueueResult dante_host_subscribe(int rxChannel, const char* txDevice, const char* txChannel) {
    // Without both names the request would remove the subscription instead.
    if (!txDevice || !*txDevice || !txChannel || !*txChannel)
        return DanteQueueResult::kCannotBeSent;
    Subscription s;
    s.rxChannel = rxChannel;
    s.subscribe = true;
    copyName(s.txChannel, txChannel);
    copyName(s.txDevice, txDevice);
    return queueSubscription(s);
}

// Leaves subscribe false and the names empty, which makes the queued request a removal. It shares
// the queue and the bit with subscriptions, so both kinds go out in the order asked.
DanteQueueResult dante_host_unsubscribe(int rxChannel) {
    Subscription s;
    s.rxChannel = rxChannel;
    return queueSubscription(s);
}

void dante_host_set_pending(uint32_t mask) {
    std::lock_guard<std::mutex> lock(hostMutex);
    shared.pending |= mask;
}

bool dante_host_is_pending(uint32_t mask) {
    std::lock_guard<std::mutex> lock(hostMutex);
    return (shared.pending & mask) != 0;
}

// Changes the state alone; the acknowledgement timer is neither started nor stopped.
void dante_host_set_tx_state(uint32_t txState) {
    std::lock_guard<std::mutex> lock(hostMutex);
    shared.txState = txState;
}

uint32_t dante_host_get_tx_state() {
    std::lock_guard<std::mutex> lock(hostMutex);
    return shared.txState;
}

uint16_t dante_host_get_expected_id() {
    return linkState.expectedId;
}

// Returns a copy, read without the lock because linkState belongs to the link thread.
DanteHostCounters dante_host_counters() {
    return linkState.counters;
}
