/*
 * Checks a limiter that allows a burst up to its capacity and then one take per interval, with the
 * times passed in so that no test waits.
 */
#include "interfaces/text/tokenbucket.h"

#include <chrono>

#include <gtest/gtest.h>

namespace {

using std::chrono::seconds;

TEST(TokenBucket, BurstThenOneTokenPerInterval) {
    TokenBucket bucket(3, seconds(1));
    const Clock::TimePoint t0{seconds(100)};
    EXPECT_TRUE(bucket.take(t0));
    EXPECT_TRUE(bucket.take(t0));
    EXPECT_TRUE(bucket.take(t0));
    EXPECT_FALSE(bucket.take(t0));
    // The bucket emptied at 100 s, so the next token is due at 101 s.
    EXPECT_EQ(t0 + seconds(1), bucket.nextToken(t0));
    EXPECT_FALSE(bucket.take(t0 + std::chrono::milliseconds(999)));
    EXPECT_TRUE(bucket.take(t0 + seconds(1)));
    EXPECT_FALSE(bucket.take(t0 + seconds(1)));
    // A long quiet fills the bucket, never beyond its capacity.
    const Clock::TimePoint later = t0 + seconds(60);
    EXPECT_EQ(later, bucket.nextToken(later));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(bucket.take(later)) << i;
    EXPECT_FALSE(bucket.take(later));
}

TEST(TokenBucket, GivenBackTokenServesTheNextAtOnce) {
    TokenBucket bucket(1, seconds(10));
    const Clock::TimePoint t0{seconds(5)};
    EXPECT_TRUE(bucket.take(t0));
    bucket.giveBack();
    EXPECT_TRUE(bucket.take(t0));
    // At 14 s the 10 s interval begun at 5 s is still running, so the take that succeeds below can
    // only use a returned token.
    EXPECT_FALSE(bucket.take(t0 + seconds(9)));
    bucket.giveBack();
    bucket.giveBack();  // never beyond its capacity
    EXPECT_TRUE(bucket.take(t0 + seconds(9)));
    EXPECT_FALSE(bucket.take(t0 + seconds(9)));
}

}  // namespace
