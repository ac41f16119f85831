#pragma once

#include "control/panelleds.h"

// The front panel's LEDs on the board: the LED state manager.
class BoardPanelLeds : public PanelLeds {
public:
    void SetLedState(int slot, int value) override;
    void PanelBlinkChanged() override;
};
