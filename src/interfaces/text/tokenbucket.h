#pragma once

#include "foundation/clock.h"

// A rate limit: up to `capacity` tokens, one more each `interval` of the program's time.
// Not locked: one thread uses it.
class TokenBucket {
public:
    TokenBucket(int capacity, Clock::Duration interval);

    // Takes a token when one is there.
    bool take(Clock::TimePoint now);
    // Puts back a token that was taken but not used up.
    void giveBack();
    // When the next token will be there (now when one is).
    Clock::TimePoint nextToken(Clock::TimePoint now);
    // The tokens there now.
    int available(Clock::TimePoint now);
    bool full(Clock::TimePoint now) { return available(now) == capacity; }

private:
    void refill(Clock::TimePoint now);

    const int capacity;
    const Clock::Duration interval;
    int tokens;
    // When the bucket last gained a token, or was last full.
    Clock::TimePoint refilled{};
    bool started = false;
};
