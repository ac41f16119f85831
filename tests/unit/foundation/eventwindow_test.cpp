#include "foundation/eventwindow.h"

#include <chrono>
#include <string>

#include <gtest/gtest.h>

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

const Clock::TimePoint kStart{seconds(100)};

TEST(EventWindow, SlowEventsEachHaveTheirLine) {
    EventWindow window;
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(window.note("a", kStart + seconds(3 * i))) << i;
    EXPECT_FALSE(window.due());
}

TEST(EventWindow, AFloodIsSummedUpEachWindow) {
    EventWindow window;
    int own = 0;
    // 100 events in the first 10 s, from four addresses.
    for (int i = 0; i < 100; ++i)
        own += window.note("a" + std::to_string(i % 4), kStart + milliseconds(100 * i));
    EXPECT_EQ(EventWindow::kOwnLines, own);
    EXPECT_EQ(kStart + seconds(10), window.due());
    EXPECT_FALSE(window.close(kStart + milliseconds(9999)));
    const auto sum = window.close(kStart + seconds(10));
    ASSERT_TRUE(sum);
    EXPECT_EQ(100, sum->events);
    EXPECT_EQ(4u, sum->addresses);
    // The flood goes on: no line of its own, only the next window's sum.
    EXPECT_FALSE(window.note("b", kStart + seconds(11)));
    EXPECT_EQ(kStart + seconds(21), window.due());
    // An event late for the sum's writer still counts in the window.
    EXPECT_FALSE(window.note("b", kStart + seconds(21)));
    const auto next = window.close(kStart + seconds(21));
    ASSERT_TRUE(next);
    EXPECT_EQ(2, next->events);
    EXPECT_EQ(1u, next->addresses);
    // A quiet window after the flood: lines of their own again.
    EXPECT_TRUE(window.note("c", kStart + seconds(40)));
}

TEST(EventWindow, AddressesAreCountedToABound) {
    EventWindow window;
    for (size_t i = 0; i < EventWindow::kAddressesMax + 50; ++i)
        window.note("10.0." + std::to_string(i), kStart);
    window.note("", kStart);
    const auto sum = window.close(kStart + seconds(10));
    ASSERT_TRUE(sum);
    EXPECT_EQ(static_cast<int>(EventWindow::kAddressesMax + 51), sum->events);
    EXPECT_EQ(EventWindow::kAddressesMax, sum->addresses);
}

}  // namespace
