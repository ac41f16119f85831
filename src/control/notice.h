#pragma once

#include <cstdint>

// The settings a port shows by concern, as the web pages read them in groups.
enum class Concern : uint8_t {
    System,
    Inputs,
    Outputs,
    Eq,
    Mixer,
    Ducking,
    OtherOutputs,
    SerialPort,
};

// What a port announces that is no stored field.
struct Notice {
    enum class Kind : uint8_t {
        Rebooting,         // the unit restarts at a web page's request
        FactoryResetting,  // the unit returns to its factory settings at a web page's request
        PowerAsked,        // a web page asked for the power on (`on`) or for network standby
        Blink,             // a web page turned the front panel's blink on (`on`) or off
        DhcpAsked,         // a web page asked for an address by DHCP
        StaticAsked,       // a web page's static address was stored
        // A text command answered about the settings of `concern`, which it may have changed:
        // the web pages are shown them again while broadcast mode is on.
        Shown,
    };
    Kind kind;
    bool on = false;
    Concern concern = Concern::System;
};
