#pragma once

#include <cstddef>
#include <cstdint>

// The host client of the module link: the protocol logic that the link thread runs as an
// endless loop of three steps, timers, send, receive. It keeps a set of pending requests, one
// bit each, and sends at most one per send step, lowest bit first, then waits for the module's
// acknowledgement (two periods of 1000 ms, no resend); it acknowledges every packet the module
// sends; it reassembles, decodes and checks what arrives and hands each DDP message to the
// handler of its opcode, which prints it and keeps the MAC address and the receive channels'
// status in the port's reply state. Everything but the subscription calls runs on the link
// thread; the port is the one attached with uhip_hostcpu_transport_init.

// Transmit states.
inline constexpr uint32_t kDanteTxIdle = 1;
inline constexpr uint32_t kDanteTxAwaitingAck = 2;
inline constexpr uint32_t kDanteTxSecondWait = 3;

// Pending bits: bit 0 is the acknowledgement of a packet from the module, bits 1 to 20 are
// requests. The link start sets the three named last.
inline constexpr int kDanteAckBit = 0;
inline constexpr int kDanteLastRequestBit = 20;
inline constexpr int kDanteNetworkBasicBit = 3;
inline constexpr int kDanteSubscribeBit = 5;
inline constexpr int kDanteRxChannelQueryBit = 6;
inline constexpr int kDanteDeviceIdentityBit = 19;

inline constexpr uint32_t danteBit(int bit) {
    return 1u << bit;
}

// Subscription changes waiting to be sent, at most; a further one is refused.
inline constexpr size_t kDanteSubscriptionQueue = 8;
// Channel and device names are cut to this many characters.
inline constexpr size_t kDanteNameLength = 63;
// A request whose frame cannot be written this many times is given up.
inline constexpr int kDanteSendTries = 3;

// What the client counts; nothing in the program acts on it.
struct DanteHostCounters {
    uint32_t rxTimeouts = 0;
    uint32_t rxOverflows = 0;
    uint32_t cobsErrors = 0;
    uint32_t malformedPackets = 0;
    uint32_t protocolControlPackets = 0;
    uint32_t conmonPackets = 0;
    uint32_t ddpPackets = 0;
    uint32_t ackTimeouts = 0;
    uint32_t acksSent = 0;
    uint32_t conmonTestsSent = 0;
    uint32_t udpTestsSent = 0;
    uint32_t requestsGivenUp = 0;
};

// Forgets every pending bit and the transmit state (0); the queued subscriptions stay.
void dante_host_tx_reset();
// The start of a link: the reset above, both timers and the head of the receive buffer
// cleared, the start-up requests queued (NETWORK_BASIC, the status of receive channels 1 and 2,
// the friendly name, sent in bit order as the module's answers allow), the subscriptions that
// wait from before, and the transmit state idle.
void dante_host_start();
// Zeroes the head of the receive buffer.
void dante_host_rx_buffer_clear();

// The three steps of the link loop.
void dante_host_process_timers();
void dante_host_process_tx();
// Returns once the port's read yields nothing.
void dante_host_process_rx();

// Handles one received packet of n encoded bytes (decoded in place).
void dante_host_handle_packet(uint8_t* packet, int n);

enum class DanteQueueResult {
    kQueued,
    // A name missing, or a channel number the request cannot carry: it could never be sent.
    kCannotBeSent,
    // kDanteSubscriptionQueue changes wait already.
    kQueueFull,
};
// Queues the subscription of receive channel rxChannel to txChannel at txDevice, followed by
// the status query of channels 1 and 2. What is queued while no link runs goes out once one
// starts.
DanteQueueResult dante_host_subscribe(int rxChannel, const char* txDevice, const char* txChannel);
// Queues the removal of the receive channel's subscription and the status query.
DanteQueueResult dante_host_unsubscribe(int rxChannel);

void dante_host_set_pending(uint32_t mask);
bool dante_host_is_pending(uint32_t mask);
void dante_host_set_tx_state(uint32_t state);
uint32_t dante_host_get_tx_state();
// On the link thread: the request id of the last request sent (0 once its response has
// arrived), and the counts.
uint16_t dante_host_get_expected_id();
DanteHostCounters dante_host_counters();
