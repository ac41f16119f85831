#pragma once

// The front panel's LEDs. Any thread may call it.
class PanelLeds {
public:
    virtual ~PanelLeds() = default;

    // A front-panel LED slot (control/ledslots.h) takes the value.
    virtual void SetLedState(int slot, int value) = 0;
    // The hub's blink setting or the firmware update's upgrading flag changed: the front panel
    // looks at them now (its thread sleeps while nothing changes).
    virtual void PanelBlinkChanged() = 0;
};
