#pragma once

#include <cstdint>

// A millisecond timer of the module link (packet reassembly, acknowledgement wait). It reads
// no clock of its own: the caller passes the time, so a test drives it.
struct UhipTimer {
    // Set once the timer has run out; stays set until it is started again or stopped.
    uint32_t expired = 0;
    uint32_t armed = 0;
    uint32_t durationMs = 0;
    uint32_t startMs = 0;
};

// Clears the timer.
void uhip_timer_init(UhipTimer* timer);
// Arms the timer for ms from nowMs; nothing happens for ms of 0 or less.
void uhip_timer_start(UhipTimer* timer, int ms, uint32_t nowMs);
// Disarms the timer and clears its expiry.
void uhip_timer_stop(UhipTimer* timer);
// True once the duration has passed (the clock may wrap); then true until started or stopped.
bool uhip_timer_expired(UhipTimer* timer, uint32_t nowMs);
bool uhip_timer_running(const UhipTimer* timer);
