/*
 * Nothing fires by itself: an armed timer turns into an expired one only inside
 * uhip_timer_expired, so its owner has to keep asking.
 */
#include "dante/link/uhip_timer.h"

void uhip_timer_init(UhipTimer* timer) {
    *timer = UhipTimer{};
}

void uhip_timer_start(UhipTimer* timer, int ms, uint32_t nowMs) {
    if (ms <= 0)
        return;
    timer->armed = 1;
    timer->durationMs = static_cast<uint32_t>(ms);
    timer->expired = 0;
    timer->startMs = nowMs;
}

void uhip_timer_stop(UhipTimer* timer) {
    timer->armed = 0;
    timer->expired = 0;
}

bool uhip_timer_expired(UhipTimer* timer, uint32_t nowMs) {
    // Unsigned subtraction survives the wrap: started at 0xFFFFFFF0 and asked at 0x10, it gives 32
    // ms.
    if (timer->armed && nowMs - timer->startMs >= timer->durationMs) {
        timer->expired = 1;
        timer->armed = 0;
    }
    return timer->expired != 0;
}

bool uhip_timer_running(const UhipTimer* timer) {
    return timer->armed != 0;
}
