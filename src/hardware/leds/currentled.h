#pragma once

#include <array>
#include <mutex>

#include "foundation/tinythread.h"
#include "hardware/constants.h"

// The front-panel LED state manager.
//
// Placeholder until the LED state manager lands: the slots keep their values, marked pending
// (0x80), and the thread that would show them only idles.
class CurrentLed : public TinyThread {
public:
    static constexpr int kPending = 0x80;

    static CurrentLed& getInstance();

    // Slot 0..11 takes the value unless the slot is locked; other slots are ignored.
    void SetLedState(int slot, int value);
    // An alarm: the slot takes the value and keeps it against SetLedState until unlocked.
    void SetLedStateLocked(int slot, int value);
    void UnlockLedSlot(int slot);

    // Starts the LED driver, then sets ready.
    void InitChip() {}
    // The chip lost its supply: slots 0..8 wait for the next InitChip.
    void ClearReady() {}

protected:
    void run() override;

private:
    CurrentLed() = default;

    std::mutex mutex;
    std::array<int, kLedSlots> slots{};
    std::array<bool, kLedSlots> locks{};
};
