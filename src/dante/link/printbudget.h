#pragma once

#include <cstdint>

// How many lines the module link may print: a burst, then one more each interval of a
// millisecond clock that wraps. The lines held back meanwhile are counted, so that the next
// line shown can tell how many were not.
class PrintBudget {
public:
    PrintBudget(unsigned burst, uint32_t intervalMs);

    // Whether a line that starts at nowMs is shown; one that is not is counted.
    bool allow(uint32_t nowMs);
    // The lines held back since the last call; counting starts again.
    unsigned takeHeldBack();

private:
    void refill(uint32_t nowMs);

    const unsigned burst;
    const uint32_t intervalMs;
    unsigned lines;
    // When the budget last gained a line, or was last full.
    uint32_t refilledMs = 0;
    bool started = false;
    unsigned heldBack = 0;
};
