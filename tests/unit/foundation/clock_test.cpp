/*
 * Checks how the speed factor divides waits: 0 acts as 1 and 5000 as 1000.
 */
#include "foundation/clock.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST(Clock, SpeedShortensEveryWaitAndIsClamped) {
    struct Case {
        int factor;
        Clock::Duration nominal;
        Clock::Duration real;
    };
    const Case cases[] = {
        {1, 900s, 900s}, {10, 900s, 90s}, {1000, 5s, 5ms}, {0, 2s, 2s}, {5000, 5s, 5ms},
    };
    for (const Case& c : cases) {
        Clock::setSpeed(c.factor);
        EXPECT_EQ(Clock::real(c.nominal), c.real) << "factor " << c.factor;
    }
    // The speed is static, so later tests would inherit 5000.
    Clock::setSpeed(1);
}
