#pragma once

#include <string>

// What the unit reports of itself besides its settings, as the web pages and the text commands
// show it. In memory only.
struct DeviceState {
    // "true" while a network-audio module is powered.
    std::string dantePlugged = "false";
    // "2" when the card-detect input shows the module, else "1".
    std::string danteCard = "2";
    // "true" while the VolC accessory is plugged in.
    std::string volcConnected = "false";
    // The amplifier mode switch's text.
    std::string ampMode = "4 Ohm";
    // The front panel's blink setting ("enabled" blinks).
    std::string blink = "disabled";
};
