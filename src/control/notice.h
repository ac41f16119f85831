#pragma once

#include <cstdint>

// What a port announces that is no stored field.
struct Notice {
    enum class Kind : uint8_t {
        Rebooting,         // the unit restarts at a web page's request
        FactoryResetting,  // the unit returns to its factory settings at a web page's request
    };
    Kind kind;
};
