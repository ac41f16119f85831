/*
 * Gives the ducking thread its power, clip and input calls through HardwareControl2D and its LED
 * calls through CurrentLed, keeping nothing itself. PowerChanges() and WaitForPowerChange() work
 * as a pair, the count from the first being the argument of the second.
 */
#include "hardware/boardduckingenvironment.h"

#include "hardware/hardwarecontrol2d.h"
#include "hardware/leds/currentled.h"

bool BoardDuckingEnvironment::IsPowerOn() {
    return HardwareControl2D::getInstance().IsPowerOn();
}

uint64_t BoardDuckingEnvironment::PowerChanges() {
    return HardwareControl2D::getInstance().PowerMoves();
}

void BoardDuckingEnvironment::WaitForPowerChange(uint64_t seen) {
    HardwareControl2D::getInstance().WaitForPowerMove(seen);
}

// Reads the field directly; no lock is taken here.
int BoardDuckingEnvironment::ClipBits() {
    return HardwareControl2D::getInstance().mClipBits;
}

void BoardDuckingEnvironment::CheckVolcStatus() {
    HardwareControl2D::getInstance().CheckVolcStatus();
}

void BoardDuckingEnvironment::UpdateInputStat(int present) {
    HardwareControl2D::getInstance().UpdateInputStat(present);
}

void BoardDuckingEnvironment::SetLedState(int slot, int value) {
    CurrentLed::getInstance().SetLedState(slot, value);
}
