#include "interfaces/passwordchecks.h"

#include <chrono>

#include <gtest/gtest.h>

namespace {

using std::chrono::seconds;
using Turn = PasswordChecks::Turn;

// Three at once, one a second for all; three at once, one each 10 s for an address.
constexpr PasswordChecks::Limits kChecksLimits{3, seconds(1), 3, seconds(10)};
const Clock::TimePoint kChecksStart{seconds(500)};

TEST(PasswordChecks, AnAddressHasItsShare) {
    PasswordChecks checks(kChecksLimits);
    for (PasswordChecks::Id id = 1; id <= 3; ++id)
        EXPECT_EQ(Turn::Now, checks.take(id, "a", kChecksStart + seconds(id))) << id;
    EXPECT_EQ(Turn::Held, checks.take(4, "a", kChecksStart + seconds(4)));
    // Its next comes when its own share has one again, whatever the shared limit has.
    EXPECT_EQ(kChecksStart + seconds(11), checks.nextTurn(4, kChecksStart + seconds(4)));
    EXPECT_EQ(Turn::Held, checks.take(4, "a", kChecksStart + seconds(10)));
    EXPECT_EQ(Turn::Now, checks.take(4, "a", kChecksStart + seconds(11)));
    // Another address is not held by it.
    EXPECT_EQ(Turn::Now, checks.take(5, "b", kChecksStart + seconds(11)));
}

TEST(PasswordChecks, AllAddressesShareOneLimit) {
    PasswordChecks checks(kChecksLimits);
    EXPECT_EQ(Turn::Now, checks.take(1, "a", kChecksStart));
    EXPECT_EQ(Turn::Now, checks.take(2, "b", kChecksStart));
    EXPECT_EQ(Turn::Now, checks.take(3, "c", kChecksStart));
    EXPECT_EQ(Turn::Queued, checks.take(4, "d", kChecksStart));
    EXPECT_EQ(kChecksStart + seconds(1), checks.nextTurn(4, kChecksStart));
    EXPECT_EQ(Turn::Now, checks.take(4, "d", kChecksStart + seconds(1)));
}

TEST(PasswordChecks, AFreshAddressGoesBeforeGuessers) {
    PasswordChecks checks(kChecksLimits);
    // Guessers on three addresses use the shared limit up and wait in line.
    PasswordChecks::Id id = 0;
    for (const char* guesser : {"g1", "g2", "g3"})
        EXPECT_EQ(Turn::Now, checks.take(++id, guesser, kChecksStart));
    for (const char* guesser : {"g1", "g2", "g3"})
        EXPECT_EQ(Turn::Queued, checks.take(++id, guesser, kChecksStart));
    const PasswordChecks::Id person = ++id;
    EXPECT_EQ(Turn::Queued, checks.take(person, "person", kChecksStart + seconds(0)));
    // The next turn is the person's, though the guessers came first and ask first.
    const Clock::TimePoint next = kChecksStart + seconds(1);
    EXPECT_EQ(Turn::Queued, checks.take(4, "g1", next));
    EXPECT_EQ(next, checks.nextTurn(person, next));
    EXPECT_EQ(Turn::Now, checks.take(person, "person", next));
    // Then the guessers, in the order they came.
    EXPECT_EQ(Turn::Queued, checks.take(5, "g2", next + seconds(1)));
    EXPECT_EQ(Turn::Now, checks.take(4, "g1", next + seconds(1)));
}

TEST(PasswordChecks, ATurnNotUsedGoesBack) {
    PasswordChecks checks({1, seconds(1), 1, seconds(10)});
    EXPECT_EQ(Turn::Now, checks.take(1, "a", kChecksStart));
    EXPECT_EQ(Turn::Queued, checks.take(2, "b", kChecksStart));
    EXPECT_EQ(Turn::Queued, checks.take(3, "c", kChecksStart));
    // b's turn comes and b leaves before using it: c has it.
    checks.nextTurn(2, kChecksStart + seconds(1));
    checks.cancel(2);
    EXPECT_EQ(Turn::Now, checks.take(3, "c", kChecksStart + seconds(1)));
}

TEST(PasswordChecks, ALoginThatSucceedsCostsNothing) {
    PasswordChecks checks({1, seconds(1), 1, seconds(10)});
    EXPECT_EQ(Turn::Now, checks.take(1, "a", kChecksStart));
    checks.giveBack("a");
    EXPECT_EQ(Turn::Now, checks.take(2, "a", kChecksStart));
}

}  // namespace
