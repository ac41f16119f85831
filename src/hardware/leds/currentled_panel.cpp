/*
 * Turns slot values and factory test steps into brightness writes on the driver's channels; a
 * group of channel writes is closed by one Update. ApplySlot picks the panel operation for a slot,
 * and the operations split their value over one or more channels. The power LED takes another
 * path, through the driver's own calls. SetLevelBar and SetBarOverride share lastLevel, which lets
 * the bar come back once the override ends. The tests run the same operations with sleeps between
 * them, and TestAllLeds finally hands the panel back to the thread through the pending marks.
 */
#include "hardware/leds/currentled.h"

#include <algorithm>

#include "foundation/clock.h"
#include "hardware/hardwarecontrol2d.h"

namespace {

constexpr uint8_t kFull = 0xFF;
constexpr uint8_t kMuteLevel = 0xAF;
// Each tenth of a level dims the bar's next segment by this much.
constexpr int kPartialStep = 25;

// The driver's channels of the panel.
constexpr int kMuteChannel = 13;
// Indexed by status LED; each has two neighbouring channels, so LED 2 has its clip colour on
// channel 8 and its signal colour on 7.
constexpr int kClipChannels[CurrentLed::kStatusLeds] = {12, 10, 8, 6, 4, 2};
constexpr int kSignalChannels[CurrentLed::kStatusLeds] = {11, 9, 7, 5, 3, 1};
// Bar position p (1..10 the segments from the first to light, 11 the one after them) is on
// channel kBarChannelBase - p.
constexpr int kBarChannelBase = 33;
constexpr int kBarSegments = 10;
constexpr int kBarPositions = 11;
// What the bar override leaves lit: the last two segments.
constexpr int kOverrideFirstLit = 9;
constexpr int kMaxLevel = 100;

// The power LED's types (SetPowerLed).
constexpr int kPowerLedOff = 0;
constexpr int kPowerLedOn = 1;
constexpr int kPowerLedStandby = 2;

// The factory tests' pauses.
constexpr int kBarStepMs = 500;
constexpr int kStatusStepMs = 200;
constexpr int kShowMs = 3000;
constexpr int kPowerStepMs = 1000;
constexpr int kShortMs = 500;
constexpr int kPowerTestRounds = 3;

}  // namespace

bool CurrentLed::poweredOn() {
    return HardwareControl2D::getInstance().IsPowerOn();
}

void CurrentLed::setBarPosition(int position, uint8_t level) {
    // Positions run against the channel numbers: position 1 is channel 32, 10 is 23 and 11 is 22.
    driver.SetChannel(kBarChannelBase - position, level);
}

// Both channels are written together, so a change of colour puts out the old one in the same
// update.
void CurrentLed::setStatusColours(int index, uint8_t clip, uint8_t signal) {
    driver.SetChannel(kClipChannels[index], clip);
    driver.SetChannel(kSignalChannels[index], signal);
}

void CurrentLed::darkenBar() {
    for (int position = 1; position <= kBarPositions; ++position)
        setBarPosition(position, 0);
    driver.Update();
}

void CurrentLed::SetMuteLed(int on) {
    driver.SetChannel(kMuteChannel, on ? kMuteLevel : 0);
    driver.Update();
}

void CurrentLed::SetLevelBar(int level) {
    // The clamp also keeps lit within 0..10, so lit + 1 is at most 11, the last bar position.
    level = std::clamp(level, 0, kMaxLevel);
    lastLevel = level;
    const int lit = level / 10;
    for (int position = 1; position <= kBarPositions; ++position) {
        // Level 47 gives lit = 4: positions 1 to 4 are full, position 5 gets 25 * 7 = 175, the
        // others 0. The largest partial value, 25 * 9 = 225, still fits a byte. At level 100
        // position 11 gets 25 * 0 = 0.
        const int shown = position <= lit       ? kFull
                          : position == lit + 1 ? kPartialStep * (level % 10)
                                                : 0;
        setBarPosition(position, static_cast<uint8_t>(shown));
    }
    driver.Update();
}

int CurrentLed::SetStatusLed(int index, int colour) {
    if (index < 0 || index >= kStatusLeds)
        return -1;
    if (colour == 0)
        setStatusColours(index, 0, 0);
    else if (colour == 1)
        setStatusColours(index, 0, kFull);
    else if (colour == 2)
        setStatusColours(index, kFull, 0);
    driver.Update();
    return 0;
}

void CurrentLed::SetBarOverride(int on) {
    if (!on) {
        SetLevelBar(lastLevel);
        return;
    }
    // Position 11 needs no write, as SetLevelBar leaves it at 0 for every level. lastLevel is left
    // alone here for the redraw when the override ends.
    for (int segment = 1; segment <= kBarSegments; ++segment)
        setBarPosition(segment, segment >= kOverrideFirstLit ? kFull : 0);
    driver.Update();
}

void CurrentLed::SetPowerLed(int type) {
    if (type == kPowerLedOn)
        driver.PowerLedSecond();
    else if (type == kPowerLedStandby)
        driver.PowerLedFirst();
    else if (type == kPowerLedOff)
        driver.PowerLedOff();
}

void CurrentLed::SetPowerState(int value) {
    SetPowerLed(value ? kPowerLedOn : kPowerLedStandby);
}

void CurrentLed::SetAllLeds(int on) {
    for (int index = 0; index < kStatusLeds; ++index)
        SetStatusLed(index, on ? 1 : 0);
    if (!on) {
        SetPowerLed(kPowerLedOff);
    } else {
        // During an update the power LED shows the power-on colour even when the unit is not
        // powered on.
        const bool upgrading = device().GetUsbUpdateState().upgrading != 0;
        SetPowerState(upgrading || poweredOn());
    }
    SetMuteLed(on);
    // This replaces lastLevel with 100 or 0, so the volume's bar returns only when slot 1 is drawn
    // again.
    SetLevelBar(on ? kMaxLevel : 0);
}

void CurrentLed::ApplySlot(int slot, int value) {
    const int low = value & 0xFF;
    switch (slot) {
        case 0:
            SetMuteLed(low);
            break;
        case 1:
            SetLevelBar(value);
            break;
        case 2:
        case 3:
        case 4:
        case 5:
        case 6:
        case 7:
            // Slots 2..7 become indexes 0..5.
            SetStatusLed(slot - 2, low);
            break;
        case 8:
            SetBarOverride(low);
            break;
        case 10:
            SetAllLeds(value);
            break;
        case 11:
            SetPowerState(value);
            break;
        default:
            break;
    }
}

void CurrentLed::TestLevelBar() {
    darkenBar();
    // From the last segment to the first, one more every step; the bar is shown and darkened
    // after two, after two more, and after the last six.
    for (int segment = kBarSegments; segment >= 1; --segment) {
        Clock::sleepMs(kBarStepMs);
        setBarPosition(segment, kFull);
        driver.Update();
        // Segments 10 and 9 are shown first, then 8 and 7, then 6 down to 1, each group held for 3
        // seconds.
        if (segment == 9 || segment == 7 || segment == 1) {
            Clock::sleepMs(kShowMs);
            darkenBar();
        }
    }
}

void CurrentLed::TestStatusLeds() {
    SetMuteLed(1);
    for (const int colour : {2, 1}) {
        for (int index = 0; index < kStatusLeds; ++index) {
            Clock::sleepMs(kStatusStepMs);
            SetStatusLed(index, colour);
        }
        Clock::sleepMs(kShowMs);
        // The mute LED is lit only along with the clip colour round.
        if (colour == 2)
            SetMuteLed(0);
        for (int index = 0; index < kStatusLeds; ++index)
            SetStatusLed(index, 0);
    }
}

void CurrentLed::TestAllLeds() {
    for (int round = 0; round < kPowerTestRounds; ++round) {
        Clock::sleepMs(kShortMs);
        // One round takes 6 seconds: 0.5 before it, four types and a final off at 1 second each,
        // and 0.5 with the mute LED lit.
        for (const int type : {kPowerLedOff, kPowerLedOn, kPowerLedOff, kPowerLedStandby}) {
            SetPowerLed(type);
            Clock::sleepMs(kPowerStepMs);
        }
        SetPowerLed(kPowerLedOff);
        Clock::sleepMs(kPowerStepMs);
        SetMuteLed(1);
        Clock::sleepMs(kShortMs);
        SetMuteLed(0);
    }
    SetPowerLed(kPowerLedOff);
    SetMuteLed(0);
    // Locked only after the last sleep, so slot writers are not held up during the test.
    std::lock_guard<std::mutex> lock(mutex);
    markPending(0, kLedSlots - 1);
    signal();
}
