#pragma once

#include <cstddef>
#include <cstdint>

// A record of the key input device, in the board's 32-bit layout whatever the machine
// compiling this: seconds (4 bytes), microseconds (4), type (2), code (2), value (4), all
// little-endian. Code 0 is a synchronisation record.
struct KeyEvent {
    static constexpr size_t kSize = 16;

    unsigned code = 0;
    int value = 0;

    static KeyEvent parse(const uint8_t (&record)[kSize]) {
        KeyEvent event;
        event.code = static_cast<unsigned>(record[10] | record[11] << 8);
        const uint32_t value =
            static_cast<uint32_t>(record[12]) | static_cast<uint32_t>(record[13]) << 8 |
            static_cast<uint32_t>(record[14]) << 16 | static_cast<uint32_t>(record[15]) << 24;
        event.value = static_cast<int32_t>(value);
        return event;
    }
};
