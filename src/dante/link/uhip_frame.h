#pragma once

#include <cstddef>
#include <cstdint>

// Frames on the module's UART: 0x00, the COBS encoding of one UHIP packet, 0x00, then 0xFF
// fill up to the next multiple of 32 bytes.

// A frame's length is a multiple of this.
inline constexpr size_t kUhipFrameBlock = 32;
// The most encoded bytes one packet may hold between its delimiters.
inline constexpr size_t kUhipMaxEncodedPacket = 520;
// The longest packet the host decodes.
inline constexpr size_t kUhipMaxPacket = 516;

// Completes a frame whose k encoded bytes already lie at frame + 1: the two delimiters and the
// fill. The frame length, or 0 when k is 0 or the frame does not fit in capacity bytes.
size_t uhip_frame_pad(uint8_t* frame, size_t k, size_t capacity);

// The receive byte machine. Every 0x00 is a frame boundary, so whatever noise, overflow, cut
// frame or time-out came before, the machine is back in step at the next delimiter. What lies
// between two delimiters is a packet unless it is empty or only 0xFF fill.
struct UhipRxMachine {
    enum State : uint8_t {
        // Ignoring bytes up to the next delimiter (at start, after an overflow or a time-out).
        kIdle,
        // A delimiter opened a frame; nothing stored yet.
        kOpened,
        // Bytes stored for the current packet.
        kInside,
        // A delimiter closed a packet; 0xFF fill may follow.
        kClosed,
    };
    State state = kIdle;
    // Bytes stored for the current packet.
    uint16_t count = 0;
    // Every byte stored since the last delimiter was 0xFF fill.
    bool fillOnly = false;
};

// The reassembly timer's operations; either may be null.
using UhipRxTimerStart = void (*)(int ms);
using UhipRxTimerStop = void (*)();

// Feeds one received byte, storing packet bytes in packet (capacity bytes; at most
// kUhipMaxEncodedPacket are used). 0 when a packet is complete (its encoded length in *length),
// 6 when it is longer than the buffer or the limit (the packet is dropped), 28 otherwise. The
// timer starts at an opening delimiter (or a closed frame's first data byte), restarts with
// every further byte stored and stops at the closing delimiter.
int uhip_rx_byte(UhipRxMachine* machine, int byte, uint8_t* packet, size_t capacity, int* length,
                 UhipRxTimerStart start, UhipRxTimerStop stop, int timeoutMs);

// The reassembly time-out: drops the partial packet whole and ignores bytes up to the next
// delimiter.
void uhip_rx_discard(UhipRxMachine* machine);
