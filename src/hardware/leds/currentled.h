#pragma once

#include "foundation/tinythread.h"

// Placeholder that starts and idles until the LED state manager lands.
class CurrentLed : public TinyThread {
public:
    static CurrentLed& getInstance();

protected:
    void run() override;

private:
    CurrentLed() = default;
};
