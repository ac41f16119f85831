#include "hardware/leds/currentled.h"

#include <unistd.h>

CurrentLed& CurrentLed::getInstance() {
    // Never destroyed: its thread runs until the process ends.
    static CurrentLed* instance = new CurrentLed();
    return *instance;
}

void CurrentLed::SetLedState(int slot, int value) {
    if (slot < 0 || slot >= kLedSlots)
        return;
    std::lock_guard<std::mutex> lock(mutex);
    if (!locks[static_cast<size_t>(slot)])
        slots[slot] = value | kPending;
}

void CurrentLed::SetLedStateLocked(int slot, int value) {
    if (slot < 0 || slot >= kLedSlots)
        return;
    std::lock_guard<std::mutex> lock(mutex);
    locks[static_cast<size_t>(slot)] = true;
    slots[slot] = value | kPending;
}

void CurrentLed::UnlockLedSlot(int slot) {
    if (slot < 0 || slot >= kLedSlots)
        return;
    std::lock_guard<std::mutex> lock(mutex);
    locks[static_cast<size_t>(slot)] = false;
}

void CurrentLed::run() {
    for (;;)
        pause();
}
