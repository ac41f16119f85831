#pragma once

#include <cstdint>

class DanteHostPort;

// The lowest layer of the host side of the module link, on the link thread: the receive
// (packet reassembly) and acknowledgement timers on the port's clock, and the transport that
// writes frames to the module's UART in 32-byte pieces and hands received bytes out of a
// 1024-byte buffer. Both timers and the buffer live as long as the program.

// Clear the timer.
void uhip_hostcpu_rx_timer_init();
void uhip_hostcpu_tx_timer_init();
// Arms the timer for ms milliseconds from now; nothing happens for ms of 0 or less.
void uhip_hostcpu_rx_timer_start(int ms);
void uhip_hostcpu_tx_timer_start(int ms);
// Disarms the timer and clears its expiry.
void uhip_hostcpu_rx_timer_stop();
void uhip_hostcpu_tx_timer_stop();
// 1 once the timer has run out, and at every call after until it is started or stopped.
int uhip_hostcpu_rx_timer_expired();
int uhip_hostcpu_tx_timer_expired();

// Attaches the transport and the timers to the port: 1, or 0 without one.
int uhip_hostcpu_transport_init(DanteHostPort* port);
// The port attached, or null.
DanteHostPort* uhip_hostcpu_port();
// Writes a frame, in 32-byte pieces from 32 bytes on: the length when every byte was written,
// else 0 ("Unable to write data"); 0 for a length of 0.
int uhip_hostcpu_transport_write(const uint8_t* frame, unsigned length);
// Hands out up to n received bytes; reads the port only when none are buffered. 0 when the
// module stays silent or the read fails.
int uhip_hostcpu_transport_read(uint8_t* out, unsigned n);
