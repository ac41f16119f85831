#include <cstdint>

#include <gtest/gtest.h>

#include "hardware/keyevent.h"

// The key input device hands over 16-byte records in the board's 32-bit layout (a 64-bit
// host's own input_event is 24 bytes, its code and value 8 bytes further on). Every byte of the
// time and type differs from the code and value, so a read at host offsets shows.
namespace {

TEST(KeyEventLayout, CodeAndValueAreReadAtTheirOffsetsLittleEndianAndSigned) {
    struct Case {
        uint8_t code[2];
        uint8_t value[4];
        unsigned expectedCode;
        int expectedValue;
    };
    const Case cases[] = {
        {{0x01, 0x02}, {0x01, 0x00, 0x00, 0x00}, 0x0201, 1},
        {{0x42, 0x01}, {0x02, 0x00, 0x00, 0x00}, 0x0142, 2},
        {{0xFF, 0xFF}, {0xFF, 0xFF, 0xFF, 0xFF}, 0xFFFF, -1},
        {{0x10, 0x00}, {0x78, 0x56, 0x34, 0x12}, 0x10, 0x12345678},
    };
    for (const Case& c : cases) {
        uint8_t record[KeyEvent::kSize] = {0xA1, 0xA2, 0xA3, 0xA4, 0xB1,
                                           0xB2, 0xB3, 0xB4, 0xC1, 0xC2};
        record[10] = c.code[0];
        record[11] = c.code[1];
        for (int i = 0; i < 4; ++i)
            record[12 + i] = c.value[i];
        const KeyEvent event = KeyEvent::parse(record);
        EXPECT_EQ(c.expectedCode, event.code) << c.expectedCode;
        EXPECT_EQ(c.expectedValue, event.value) << c.expectedValue;
    }
}

}  // namespace
