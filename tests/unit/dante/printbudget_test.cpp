#include "dante/link/printbudget.h"

#include <gtest/gtest.h>

namespace {

TEST(PrintBudget, ABurstThenOneLineAnIntervalAndTheCountOfThoseHeldBack) {
    PrintBudget budget(3, 50);
    struct Step {
        uint32_t nowMs;
        bool shown;
        unsigned heldBack;
    };
    const Step steps[] = {
        {1000, true, 0},
        {1000, true, 0},
        {1000, true, 0},
        {1000, false, 0},
        {1049, false, 0},
        // One line an interval after the burst was spent; the two held back are told.
        {1050, true, 2},
        {1050, false, 0},
        {1099, false, 0},
        {1100, true, 2},
        // A quiet while fills the burst up, no further.
        {5000, true, 0},
        {5000, true, 0},
        {5000, true, 0},
        {5000, false, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.nowMs);
        EXPECT_EQ(step.shown, budget.allow(step.nowMs));
        if (step.shown) {
            EXPECT_EQ(step.heldBack, budget.takeHeldBack());
        }
    }
}

TEST(PrintBudget, TheClockWrapping) {
    PrintBudget budget(1, 50);
    EXPECT_TRUE(budget.allow(0xFFFFFFF0u));
    EXPECT_FALSE(budget.allow(0xFFFFFFF0u));
    EXPECT_FALSE(budget.allow(0x00000021u));
    EXPECT_TRUE(budget.allow(0x00000022u));
    EXPECT_EQ(2u, budget.takeHeldBack());
}

}  // namespace
