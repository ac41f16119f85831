/*
 * Limits a rate without a timer: taking or asking first credits the whole intervals that have
 * passed.
 */
#include "interfaces/text/tokenbucket.h"

TokenBucket::TokenBucket(int capacity, Clock::Duration interval)
    : capacity(capacity), interval(interval), tokens(capacity) {}

void TokenBucket::refill(Clock::TimePoint now) {
    // A full bucket gains nothing, so the interval starts at the latest call that found it full.
    if (!started || tokens >= capacity) {
        started = true;
        refilled = now;
        return;
    }
    const auto gained = (now - refilled) / interval;
    if (gained <= 0)
        return;
    // Compared before the cast to int, so a long idle time cannot overflow the count.
    if (gained >= capacity - tokens) {
        tokens = capacity;
        refilled = now;
    } else {
        tokens += static_cast<int>(gained);
        // Keeps the remainder: at a 10 s interval, 25 s add 2 tokens and leave 5 s towards the
        // next.
        refilled += gained * interval;
    }
}

bool TokenBucket::take(Clock::TimePoint now) {
    refill(now);
    if (tokens == 0)
        return false;
    --tokens;
    return true;
}

void TokenBucket::giveBack() {
    if (tokens < capacity)
        ++tokens;
}

Clock::TimePoint TokenBucket::nextToken(Clock::TimePoint now) {
    refill(now);
    return tokens > 0 ? now : refilled + interval;
}

int TokenBucket::available(Clock::TimePoint now) {
    refill(now);
    return tokens;
}
