#pragma once

#include "foundation/tinythread.h"

// The front-panel LED state manager.
//
// Placeholder that starts and idles until the LED state manager lands; slot changes go
// nowhere.
class CurrentLed : public TinyThread {
public:
    static CurrentLed& getInstance();

    // Slot 0..11 (2..7 are the six input LEDs) takes the value.
    void SetLedState(int, int) {}

protected:
    void run() override;

private:
    CurrentLed() = default;
};
