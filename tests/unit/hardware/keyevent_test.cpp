#include "hardware/keyevent.h"

#include <cstdint>

#include <gtest/gtest.h>

namespace {

// Records as the board's kernel writes them: seconds, microseconds, type, code, value, each
// little-endian; the time stamp and type never reach the code and value.
struct Case {
    uint8_t record[KeyEvent::kSize];
    unsigned code;
    int value;
};

const Case kCases[] = {
    // The reset key pressed.
    {{0x10, 0x20, 0x30, 0x40, 0x01, 0x02, 0x03, 0x04, 0x01, 0x00, 0x64, 0x00, 0x00, 0x00, 0x00,
      0x00},
     100,
     0},
    // Mains detect back (value 1), a time stamp full of ones.
    {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x71, 0x00, 0x01, 0x00, 0x00,
      0x00},
     113,
     1},
    // A code above one byte, a negative value.
    {{0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF}, 0x1234, -2},
    // The largest code, the smallest value.
    {{0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x80}, 0xFFFF, INT32_MIN},
    // A synchronisation record.
    {{0}, 0, 0},
};

TEST(KeyEvent, ParsesTheBoards16ByteLayout) {
    for (const Case& c : kCases) {
        const KeyEvent event = KeyEvent::parse(c.record);
        EXPECT_EQ(c.code, event.code);
        EXPECT_EQ(c.value, event.value);
    }
}

}  // namespace
