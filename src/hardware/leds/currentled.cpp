#include "hardware/leds/currentled.h"

#include <unistd.h>

CurrentLed& CurrentLed::getInstance() {
    // Never destroyed: its thread runs until the process ends.
    static CurrentLed* instance = new CurrentLed();
    return *instance;
}

void CurrentLed::run() {
    for (;;)
        pause();
}
