#include "hardware/leds/currentled.h"

#include "foundation/clock.h"
#include "foundation/settingwords.h"

namespace {

constexpr int kDrawPassMs = 10;
constexpr int kBlinkMs = 100;
// A USB update's blink toggles the panel on every 26th pass.
constexpr int kSlot10PassesPerToggle = 26;

constexpr int kMuteSlot = 0;
constexpr int kLevelSlot = 1;
constexpr int kBarOverrideSlot = 8;
constexpr int kBlinkSlot = 10;
constexpr int kPowerSlot = 11;
// The slots drawn only while the chip is ready.
constexpr int kLastChipSlot = 8;

// The whole panel blinks while the user asked for it or a firmware update is installed.
bool blinkMode(const DeviceControl& device) {
    return device.GetUsbUpdateState().upgrading != 0 ||
           wordOf<Switch>(device.GetDeviceState().blink) == Switch::Enabled;
}

bool validSlot(int slot) {
    return slot >= 0 && slot < kLedSlots;
}

}  // namespace

CurrentLed& CurrentLed::getInstance() {
    // Never destroyed: its thread runs until the process ends.
    static CurrentLed* instance = new CurrentLed();
    return *instance;
}

void CurrentLed::signal() {
    ++wakeups;
    wake.notify_one();
}

void CurrentLed::SetLedState(int slot, int value) {
    if (!validSlot(slot))
        return;
    std::lock_guard<std::mutex> lock(mutex);
    if (locks[static_cast<size_t>(slot)])
        return;
    slots[slot] = value | kPending;
    signal();
}

void CurrentLed::SetLedStateLocked(int slot, int value) {
    if (!validSlot(slot) || (value != 2 && slot != kBarOverrideSlot))
        return;
    std::lock_guard<std::mutex> lock(mutex);
    locks[static_cast<size_t>(slot)] = true;
    slots[slot] = value | kPending;
    signal();
}

void CurrentLed::UnlockLedSlot(int slot) {
    if (!validSlot(slot))
        return;
    std::lock_guard<std::mutex> lock(mutex);
    locks[static_cast<size_t>(slot)] = false;
}

void CurrentLed::BlinkInputsChanged() {
    std::lock_guard<std::mutex> lock(mutex);
    signal();
}

void CurrentLed::InitChip() {
    driver.Init();
    ready = true;
    std::lock_guard<std::mutex> lock(mutex);
    signal();
}

void CurrentLed::markPending(int first, int last) {
    for (int slot = first; slot <= last; ++slot)
        slots[slot] |= kPending;
}

bool CurrentLed::hasWork() const {
    if (pending(kPowerSlot) || pending(kBlinkSlot) || value(kBlinkSlot) != 0)
        return true;
    if (!ready)
        return false;
    for (int slot = 0; slot <= kLastChipSlot; ++slot) {
        // The level waits while the bar is overridden.
        if (pending(slot) && !(slot == kLevelSlot && value(kBarOverrideSlot) != 0))
            return true;
    }
    return false;
}

void CurrentLed::enterNormalMode() {
    for (int index = 0; index < kStatusLeds; ++index)
        SetStatusLed(index, 0);
    SetPowerState(poweredOn() ? 1 : 0);
    SetMuteLed(0);
    SetLevelBar(0);
    std::lock_guard<std::mutex> lock(mutex);
    markPending(0, kBlinkSlot);
}

void CurrentLed::drawPending(int& slot10Passes, int& slot10Drawn) {
    if (pending(kPowerSlot)) {
        slots[kPowerSlot] &= ~kPending;
        ApplySlot(kPowerSlot, value(kPowerSlot));
    }
    if (pending(kBlinkSlot)) {
        // Slot 10 changed: once it is 0 again, the panel shows every slot anew.
        slots[kBlinkSlot] &= ~kPending;
        markPending(0, kLastChipSlot);
    } else if (value(kBlinkSlot) != 0) {
        if (++slot10Passes >= kSlot10PassesPerToggle) {
            slot10Drawn = ~slot10Drawn;
            ApplySlot(kBlinkSlot, slot10Drawn);
            slot10Passes = 0;
        }
    } else if (ready) {
        if (pending(kBarOverrideSlot)) {
            slots[kBarOverrideSlot] &= ~kPending;
            ApplySlot(kBarOverrideSlot, value(kBarOverrideSlot));
            return;
        }
        for (int slot = 0; slot <= kLastChipSlot; ++slot) {
            if (!pending(slot) || (slot == kLevelSlot && value(kBarOverrideSlot) != 0))
                continue;
            slots[slot] &= ~kPending;
            ApplySlot(slot, value(slot));
        }
    }
}

void CurrentLed::run() {
    // Started here rather than at construction: the start takes about a second, which the
    // thread that first asks for the panel (main, at start-up) need not wait for.
    InitChip();
    bool blinkPhase = false;
    bool normal = false;
    int slot10Passes = 0;
    int slot10Drawn = 0;
    for (;;) {
        uint64_t seen = 0;
        {
            std::lock_guard<std::mutex> lock(mutex);
            seen = wakeups;
        }
        if (blinkMode(device())) {
            // Pending marks stay: the normal mode draws every slot again anyway.
            SetAllLeds(blinkPhase ? 1 : 0);
            blinkPhase = !blinkPhase;
            normal = false;
            Clock::sleepMs(kBlinkMs);
            continue;
        }
        if (!normal)
            enterNormalMode();
        std::unique_lock<std::mutex> lock(mutex);
        drawPending(slot10Passes, slot10Drawn);
        normal = true;
        lock.unlock();
        Clock::sleepMs(kDrawPassMs);
        lock.lock();
        // Nothing to draw: sleep until something changes (also whatever changed since `seen`,
        // which this pass may not have seen).
        wake.wait(lock, [&] { return wakeups != seen || hasWork(); });
    }
}
