/*
 * Keeps one attached port, two timers and a receive buffer as state shared by all callers, and
 * passes timer and transport calls on to them. The port has to be attached before a timer is
 * started, since without one the timers' clock reads a constant 0. Reads drain the buffer before
 * asking the port again; writes go straight to the port.
 */
#include "dante/link/uhip_hostcpu.h"

#include <algorithm>
#include <cstring>

#include "dante/link/dantehostport.h"
#include "dante/link/link_print.h"
#include "dante/link/uhip_frame.h"
#include "dante/link/uhip_timer.h"

namespace {

DanteHostPort* attached = nullptr;

UhipTimer rxTimer;
UhipTimer txTimer;

// Received bytes not yet handed out: count of them from offset.
uint8_t received[1024];
unsigned receivedCount = 0;
unsigned receivedOffset = 0;

uint32_t nowMs() {
    return attached ? static_cast<uint32_t>(attached->GetElapsedMs()) : 0;
}

}  // namespace

void uhip_hostcpu_rx_timer_init() {
    uhip_timer_init(&rxTimer);
}

void uhip_hostcpu_tx_timer_init() {
    uhip_timer_init(&txTimer);
}

void uhip_hostcpu_rx_timer_start(int ms) {
    uhip_timer_start(&rxTimer, ms, nowMs());
}

void uhip_hostcpu_tx_timer_start(int ms) {
    uhip_timer_start(&txTimer, ms, nowMs());
}

void uhip_hostcpu_rx_timer_stop() {
    uhip_timer_stop(&rxTimer);
}

void uhip_hostcpu_tx_timer_stop() {
    uhip_timer_stop(&txTimer);
}

int uhip_hostcpu_rx_timer_expired() {
    return uhip_timer_expired(&rxTimer, nowMs()) ? 1 : 0;
}

int uhip_hostcpu_tx_timer_expired() {
    return uhip_timer_expired(&txTimer, nowMs()) ? 1 : 0;
}

int uhip_hostcpu_transport_init(DanteHostPort* port) {
    attached = port;
    return port ? 1 : 0;
}

DanteHostPort* uhip_hostcpu_port() {
    return attached;
}

int uhip_hostcpu_transport_write(const uint8_t* frame, unsigned length) {
    if (length == 0 || !frame || !attached)
        return 0;
    // A 64-byte frame goes out as two writes of 32, a length of 40 as 32 and 8.
    for (unsigned done = 0; done < length;) {
        const int piece = static_cast<int>(std::min<unsigned>(kUhipFrameBlock, length - done));
        // A piece that is not written whole leaves the module with a broken frame: the frame
        // counts as not sent, and the caller sends it again or gives it up.
        if (attached->UartWrite(frame + done, piece) != piece) {
            link_printf("Unable to write data\n");
            return 0;
        }
        done += static_cast<unsigned>(piece);
    }
    return static_cast<int>(length);
}

int uhip_hostcpu_transport_read(uint8_t* out, unsigned n) {
    // One port read may serve several calls: with 100 bytes buffered and n = 64, the first call
    // returns 64 and the second 36, without reading again.
    if (receivedCount == 0) {
        const int got = attached ? attached->UartRead(received, sizeof received) : 0;
        if (got <= 0)
            return 0;
        // Capped so that the count never reaches past the buffer, whatever the port reports.
        receivedCount =
            std::min(static_cast<unsigned>(got), static_cast<unsigned>(sizeof received));
        receivedOffset = 0;
    }
    const unsigned handed = std::min(receivedCount, n);
    memcpy(out, received + receivedOffset, handed);
    receivedOffset += handed;
    receivedCount -= handed;
    if (receivedCount == 0)
        receivedOffset = 0;
    return static_cast<int>(handed);
}
