/*
 * Hands both calls to the CurrentLed singleton; a blink change is passed on without values.
 */
#include "hardware/boardpanelleds.h"

#include "hardware/leds/currentled.h"

void BoardPanelLeds::SetLedState(int slot, int value) {
    CurrentLed::getInstance().SetLedState(slot, value);
}

void BoardPanelLeds::PanelBlinkChanged() {
    CurrentLed::getInstance().BlinkInputsChanged();
}
