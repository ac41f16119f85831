// Numbers as the settings records hold them: a level rounded to six decimals is the number its
// stored "%f" text reads as.
#include "control/settingtext.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "foundation/textnumber.h"

namespace {

TEST(SettingText, SixDecimalsAreWhatTheStoredTextReadsAs) {
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    struct Case {
        float value;
        float rounded;
    };
    const Case cases[] = {
        {-12.5f, -12.5f},
        {-3.1415927f, -3.141593f},
        {-0.6666667f, -0.666667f},
        // Halfway between two six-decimal numbers: to the even one, as printf rounds.
        {0.0078125f, 0.007812f},
        {-0.0234375f, -0.023438f},
        {4e-7f, 0.0f},
        {-108.52f, -108.52f},
        {3.0e38f, 3.0e38f},
        {-kInfinity, -kInfinity},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.rounded, sixDecimals(c.value)) << decimalText(c.value);
    EXPECT_TRUE(std::isnan(sixDecimals(std::numeric_limits<float>::quiet_NaN())));
}

TEST(SettingText, SixDecimalsOfEveryLevelMatchTheTextRoundTrip) {
    // Every 1009th float from -128 dB to +128 dB, bit for bit.
    int compared = 0;
    for (uint32_t bits = 0; bits < 0x43000000u; bits += 1009) {
        for (const uint32_t sign : {0u, 0x80000000u}) {
            float value = 0;
            const uint32_t pattern = bits | sign;
            std::memcpy(&value, &pattern, sizeof value);
            float read = 0;
            ASSERT_TRUE(parseDecimal(decimalText(value), read)) << value;
            const float rounded = sixDecimals(value);
            ASSERT_EQ(0, std::memcmp(&read, &rounded, sizeof read)) << decimalText(value);
            ++compared;
        }
    }
    EXPECT_LT(2000000, compared);
}

}  // namespace
