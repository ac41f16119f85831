#pragma once

#include <array>
#include <atomic>
#include <bitset>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "control/devicecontrol.h"
#include "foundation/tinythread.h"
#include "hardware/constants.h"
#include "hardware/leds/aw21036.h"

// The front panel's state in twelve slots, drawn on the LED driver by a thread of its own.
//
// Slots (control/ledslots.h names those the hub sets): 0 mute LED (0 off), 1 level bar (a
// volume step 0..100), 2..7 the status LED of input 0..5 (0 off, 1 signal colour, 2 clip
// colour), 8 bar override (non-zero: only the bar's last two segments), 9 none, 10 the whole
// panel blinking (a USB update), 11 power LED (0 standby colour, other power-on colour). A
// value written is pending (kPending) until the thread has drawn it. A locked slot keeps an
// alarm (clipping, amplifier protection) against ordinary writes until its owner unlocks it.
// Slots 0..8 are drawn only while the chip has been started since the last power-off (ready).
//
// The thread draws a change within 10 ms; while the hub's blink setting is "enabled" or a
// firmware update is being installed it blinks the whole panel every 100 ms instead, and while
// slot 10 is non-zero it toggles the panel every 26 passes. With nothing to draw and nothing
// blinking it sleeps until a slot is written or the blink inputs change.
//
// Locking: the LED lock guards the slots and their lock bits; the thread draws slots while it
// holds it (so the LED lock comes before i2c_mutex), writers hold it only to store. The panel
// operations take no lock of their own.
class CurrentLed : public TinyThread {
public:
    static constexpr int kPending = 0x80;
    static constexpr int kStatusLeds = 6;

    static CurrentLed& getInstance();
    // The device state the panel follows (the blink setting, a firmware update): main connects
    // it with the board's parts (linkBoardParts) before the thread starts.
    static void connect(const DeviceControl& device) { connectedDevice = &device; }

    // Slot 0..11 takes the value (0..127), pending, unless the slot is locked; other slots are
    // ignored.
    void SetLedState(int slot, int value);
    // An alarm: stores the value, pending, and locks the slot; only a clip colour (2) or slot 8
    // is an alarm, any other call changes nothing.
    void SetLedStateLocked(int slot, int value);
    void UnlockLedSlot(int slot);
    // The hub's blink setting or the upgrading flag changed: look at them now.
    void BlinkInputsChanged();

    // Starts the LED driver (Aw21036::Init, about a second), then sets ready.
    void InitChip();
    // The chip lost its supply: slots 0..8 wait for the next InitChip.
    void ClearReady() { ready = false; }

    // Panel operations; each ends with the driver's update write.
    // The mute LED on (non-zero) or off.
    void SetMuteLed(int on);
    // Level 0..100 (the volume step): one segment per 10, the next one dimmed by the rest;
    // kept as the last level. Levels outside are taken as the nearest.
    void SetLevelBar(int level);
    // Status LED 0..5 off (0), in the signal colour (1) or the clip colour (2); other colours
    // change nothing. 0, or -1 for another index (nothing written).
    int SetStatusLed(int index, int colour);
    // On: only the last two segments of the bar lit; off: the bar of the last level.
    void SetBarOverride(int on);
    // 1 power-on colour, 2 standby colour, 0 off; other types nothing.
    void SetPowerLed(int type);
    // Non-zero: the power-on colour, 0 the standby colour.
    void SetPowerState(int value);
    // On: every LED lit (the power LED in the colour of the unit's state); off: every LED dark.
    void SetAllLeds(int on);
    // Draws a slot's value.
    void ApplySlot(int slot, int value);

    // Factory tests, on the caller's thread (seconds each). The last marks every slot pending,
    // so the thread draws the panel again.
    void TestLevelBar();
    void TestStatusLeds();
    void TestAllLeds();

protected:
    void run() override;

private:
    CurrentLed() : driver(Aw21036::getInstance()) {}

    bool pending(int slot) const { return (slots[slot] & kPending) != 0; }
    int value(int slot) const { return slots[slot] & ~kPending; }
    void markPending(int first, int last);
    // Whether the next pass would draw or count something (LED lock held).
    bool hasWork() const;
    // One pass of the normal mode (LED lock held); slot10Passes and slot10Drawn carry the
    // USB update's blink from pass to pass.
    void drawPending(int& slot10Passes, int& slot10Drawn);
    // A new normal mode (after blinking or at start): the panel dark but for the power LED,
    // every slot drawn again.
    void enterNormalMode();
    // Wakes the thread (LED lock held).
    void signal();
    // Lights one bar position (1..10 the segments, 11 the one after them).
    void setBarPosition(int position, uint8_t level);
    void setStatusColours(int index, uint8_t clip, uint8_t signal);
    // Every bar position dark (for the factory test: the last level stays).
    void darkenBar();
    static bool poweredOn();
    static const DeviceControl& device() { return *connectedDevice; }

    inline static std::atomic<const DeviceControl*> connectedDevice{nullptr};
    Aw21036& driver;
    std::mutex mutex;
    std::condition_variable wake;
    // Counts the changes that may give the thread work; it sleeps until this moves.
    uint64_t wakeups = 0;
    std::array<int, kLedSlots> slots{};
    std::bitset<kLedSlots> locks;
    std::atomic<bool> ready{false};
    std::atomic<int> lastLevel{0};
};
