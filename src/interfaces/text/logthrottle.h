#pragma once

#include "foundation/clock.h"
#include "interfaces/text/tokenbucket.h"

// A log line that outside events can repeat at will (refused connections, failed accepts)
// is written at most once an interval, with the count of those held back since.
class LogThrottle {
public:
    explicit LogThrottle(Clock::Duration interval) : bucket(1, interval) {}

    // True when the line may be written now; heldBack() then tells how many were not.
    bool allow(Clock::TimePoint now) {
        if (bucket.take(now))
            return true;
        ++suppressed;
        return false;
    }
    // The count held back before the line just allowed; starts counting again.
    int heldBack() {
        const int count = suppressed;
        suppressed = 0;
        return count;
    }

private:
    TokenBucket bucket;
    int suppressed = 0;
};
