/*
 * A token bucket: allow() first credits the intervals that have passed, then either spends one
 * line or counts it as held back.
 */
#include "dante/link/printbudget.h"

PrintBudget::PrintBudget(unsigned burst, uint32_t intervalMs)
    : burst(burst), intervalMs(intervalMs), lines(burst) {}

void PrintBudget::refill(uint32_t nowMs) {
    if (!started || lines >= burst) {
        started = true;
        refilledMs = nowMs;
        return;
    }
    const uint32_t gained = (nowMs - refilledMs) / intervalMs;
    if (gained >= burst - lines) {
        lines = burst;
        refilledMs = nowMs;
    } else {
        lines += gained;
        // Advancing by whole intervals keeps the remainder: at 50 ms, 120 ms gain 2 lines and
        // leave 20 ms counted.
        refilledMs += gained * intervalMs;
    }
}

bool PrintBudget::allow(uint32_t nowMs) {
    refill(nowMs);
    if (lines == 0) {
        ++heldBack;
        return false;
    }
    --lines;
    return true;
}

unsigned PrintBudget::takeHeldBack() {
    const unsigned count = heldBack;
    heldBack = 0;
    return count;
}
