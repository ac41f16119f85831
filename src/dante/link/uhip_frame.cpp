/*
 * Builds outgoing frames and cuts the incoming byte stream back into packets. uhip_frame_pad puts
 * delimiters and fill around bytes already in place; uhip_rx_byte takes one byte per call and
 * keeps its place in the caller's UhipRxMachine, while the bytes themselves go to the caller's
 * buffer. A completed packet must be used or copied before more data is fed, since the count is
 * back at 0 and storing begins again at the start of that buffer.
 */
#include "dante/link/uhip_frame.h"

#include <algorithm>
#include <cstring>

#include "dante/link/link_print.h"
#include "dante/link/link_result.h"

namespace {

constexpr uint8_t kDelimiter = 0x00;
constexpr uint8_t kFill = 0xFF;

void restartTimer(UhipRxTimerStart start, UhipRxTimerStop stop, int timeoutMs) {
    if (start && stop) {
        stop();
        start(timeoutMs);
    }
}

int closeAt(UhipRxMachine* machine, int* length, UhipRxTimerStart start, UhipRxTimerStop stop,
            int timeoutMs) {
    if (machine->fillOnly) {
        // Only fill since the last delimiter: that one closed a frame and this one opens.
        machine->count = 0;
        machine->fillOnly = false;
        machine->state = UhipRxMachine::kOpened;
        restartTimer(start, stop, timeoutMs);
        return kUhipRxMore;
    }
    if (stop)
        stop();
    if (length)
        *length = machine->count;
    machine->count = 0;
    machine->state = UhipRxMachine::kClosed;
    return DDP_OK;
}

}  // namespace

size_t uhip_frame_pad(uint8_t* frame, size_t k, size_t capacity) {
    // Testing capacity below 2 first keeps capacity - 2 from wrapping to a huge value.
    if (!frame || k == 0 || capacity < 2 || k > capacity - 2)
        return 0;
    const size_t length = k + 2;
    // The outer remainder turns a full block of fill into none: k = 30 gives length 32 and fill 0,
    // while k = 40 gives length 42, fill 22 and a 64-byte frame.
    const size_t fill = (kUhipFrameBlock - length % kUhipFrameBlock) % kUhipFrameBlock;
    if (fill > capacity - length)
        return 0;
    const size_t padded = length + fill;
    frame[0] = kDelimiter;
    frame[k + 1] = kDelimiter;
    memset(frame + length, kFill, padded - length);
    return padded;
}

int uhip_rx_byte(UhipRxMachine* machine, int byte, uint8_t* packet, size_t capacity, int* length,
                 UhipRxTimerStart start, UhipRxTimerStop stop, int timeoutMs) {
    if (!machine || !packet)
        return DDP_ERR_ARGUMENT;
    const auto value = static_cast<uint8_t>(byte);
    if (value == kDelimiter) {
        switch (machine->state) {
            case UhipRxMachine::kInside:
                return closeAt(machine, length, start, stop, timeoutMs);
            case UhipRxMachine::kOpened:
                // The state stays kOpened, so the second delimiter can still open a frame.
                link_printf(
                    "WARNING: [0x00] [0x00] received, possible loss of sync - dropping byte!\n");
                return kUhipRxMore;
            case UhipRxMachine::kIdle:
            case UhipRxMachine::kClosed:
                machine->state = UhipRxMachine::kOpened;
                if (start)
                    start(timeoutMs);
                return kUhipRxMore;
        }
    }
    switch (machine->state) {
        case UhipRxMachine::kIdle:
            return kUhipRxMore;
        case UhipRxMachine::kClosed:
            if (value == kFill)
                return kUhipRxMore;
            break;
        case UhipRxMachine::kOpened:
        case UhipRxMachine::kInside:
            break;
    }
    // Tested before the byte is stored, so a packet of exactly the limit is accepted and one more
    // byte fails.
    if (machine->count >= std::min(capacity, kUhipMaxEncodedPacket)) {
        link_printf(
            "ERROR overflow of RX buffer - loss of synchronisation and/or dropped bytes in the "
            "hostcpu transport layer!\n");
        // Going idle ignores the rest of the long packet; in another state its tail would be
        // stored as a packet of its own.
        uhip_rx_discard(machine);
        if (stop)
            stop();
        return DDP_ERR_NO_SPACE;
    }
    packet[machine->count++] = value;
    switch (machine->state) {
        case UhipRxMachine::kClosed:
            // Data where fill belongs: the delimiter taken as closing may have opened this frame.
            machine->fillOnly = false;
            machine->state = UhipRxMachine::kInside;
            if (start)
                start(timeoutMs);
            break;
        case UhipRxMachine::kOpened:
            machine->fillOnly = value == kFill;
            machine->state = UhipRxMachine::kInside;
            break;
        default:
            // One byte other than fill keeps this false for the rest of the packet.
            machine->fillOnly = machine->fillOnly && value == kFill;
            restartTimer(start, stop, timeoutMs);
            break;
    }
    return kUhipRxMore;
}

void uhip_rx_discard(UhipRxMachine* machine) {
    if (!machine)
        return;
    machine->state = UhipRxMachine::kIdle;
    machine->count = 0;
    machine->fillOnly = false;
}
