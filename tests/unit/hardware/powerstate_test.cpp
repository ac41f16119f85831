// The power manager's one state: the moves its transitions make are taken, every other move is
// refused and changes nothing, and each is logged.
#include "hardware/powerstate.h"

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../deadline.h"
#include "../foundation/logcapture.h"

namespace {

using S = PowerState;

// The refusal test crosses this list with itself, so a state left out here is never tried there,
// neither as source nor as target.
const S kAll[] = {S::Off, S::PoweringOn, S::On, S::PoweringOff, S::LowPowerStandby, S::DspOnly};

// One step of the script below, which is also the table of allowed moves. In the script each
// `from` has to equal the `to` before it, because a single machine walks through it from Off.
struct Move {
    S from;
    S to;
    const char* why;
};

// A unit's life that makes every move the transitions make, in turn.
const Move kLife[] = {
    {S::Off, S::PoweringOn, "power-on from network standby"},
    {S::PoweringOn, S::On, "the amplifier is up"},
    {S::On, S::PoweringOff, "power-off"},
    {S::PoweringOff, S::Off, "network standby"},
    {S::Off, S::DspOnly, "input signal while off: the DSP alone"},
    {S::DspOnly, S::PoweringOn, "signal found, or a power-on during the watch"},
    {S::PoweringOn, S::On, "the amplifier is up"},
    {S::On, S::PoweringOff, "low-power standby"},
    {S::PoweringOff, S::LowPowerStandby, "the power-off of a low-power standby"},
    {S::LowPowerStandby, S::Off, "resumed: the power-on follows"},
    {S::Off, S::LowPowerStandby, "low-power standby while off"},
    {S::LowPowerStandby, S::Off, "no wake-up source: network standby"},
    {S::Off, S::DspOnly, "input signal while off"},
    {S::DspOnly, S::Off, "the watch's time-out, or network standby: the DSP unpowered"},
    {S::Off, S::DspOnly, "input signal while off"},
    {S::DspOnly, S::LowPowerStandby, "low-power standby during the watch"},
};

// The moves allowed: exactly those of the life above.
bool allowed(S from, S to) {
    // The script repeats some moves, which does no harm here as the first match decides. No entry
    // has equal ends, so staying in the same state counts as refused.
    for (const Move& move : kLife) {
        if (move.from == from && move.to == to)
            return true;
    }
    return false;
}

// A machine in the state, reached through allowed moves only.
void reach(PowerStateMachine& machine, S state) {
    // Each path starts at Off, so the machine passed in must be a new one. PoweringOff, for
    // instance, takes three moves: PoweringOn, On, PoweringOff.
    const std::vector<S> path = [state]() -> std::vector<S> {
        switch (state) {
            case S::Off:
                return {};
            case S::PoweringOn:
                return {S::PoweringOn};
            case S::On:
                return {S::PoweringOn, S::On};
            case S::PoweringOff:
                return {S::PoweringOn, S::On, S::PoweringOff};
            case S::LowPowerStandby:
                return {S::LowPowerStandby};
            case S::DspOnly:
                return {S::DspOnly};
        }
        // Reached only by a value outside the cases above; the empty path then leaves the machine
        // at Off and the last check fails.
        return {};
    }();
    // A failed ASSERT leaves only this function, and the calling test runs on.
    for (const S step : path)
        ASSERT_TRUE(machine.transition(step));
    ASSERT_EQ(state, machine.state());
}

TEST(PowerState, TheTransitionsMovesAreTakenAndLogged) {
    const LogCapture log;
    PowerStateMachine machine;
    EXPECT_EQ(S::Off, machine.state());
    for (const Move& move : kLife) {
        SCOPED_TRACE(move.why);
        EXPECT_TRUE(powerTransitionAllowed(move.from, move.to));
        ASSERT_EQ(move.from, machine.state());
        EXPECT_TRUE(machine.transition(move.to));
        EXPECT_EQ(move.to, machine.state());
        EXPECT_TRUE(log.has("info", std::string("power state: ") + powerStateName(move.from) +
                                        " -> " + powerStateName(move.to)));
    }
}

TEST(PowerState, EveryOtherMoveIsRefusedAndChangesNothing) {
    const LogCapture log;
    // The 16 script entries hold 5 repeats, which leaves 11 distinct moves; 6 * 6 - 11 = 25 pairs
    // must be refused, 6 of them from a state to itself.
    int refused = 0;
    for (const S from : kAll) {
        for (const S to : kAll) {
            if (allowed(from, to))
                continue;
            SCOPED_TRACE(std::string(powerStateName(from)) + " -> " + powerStateName(to));
            EXPECT_FALSE(powerTransitionAllowed(from, to));
            // A new machine for each pair, since `reach` counts on starting from Off.
            PowerStateMachine machine;
            reach(machine, from);
            EXPECT_FALSE(machine.transition(to));
            EXPECT_EQ(from, machine.state());
            EXPECT_TRUE(log.has("error", std::string("power state: ") + powerStateName(from) +
                                             " -> " + powerStateName(to) + " refused"));
            ++refused;
        }
    }
    // 36 pairs, of which 11 moves.
    EXPECT_EQ(25, refused);
}

TEST(PowerState, AWaitForTheNextMoveEndsWithTheMoveOrAtOnceWhenItCameBefore) {
    PowerStateMachine machine;
    // Read before the waiter starts, so the result is the same whether its thread begins to wait
    // before or after the move.
    const uint64_t atStart = machine.moves();
    const auto waiting = [&machine](uint64_t seen) {
        // The future of std::async joins its thread when destroyed, so a wait that never ended
        // would hang the test after the failed expectation. The count is captured by value, the
        // machine by reference.
        return std::async(std::launch::async, [&machine, seen] { machine.waitForMove(seen); });
    };

    std::future<void> waiter = waiting(atStart);
    // A refused move is no move.
    EXPECT_FALSE(machine.transition(S::On));
    // The waiter compares against this count, so a refusal must leave it as it was.
    EXPECT_EQ(atStart, machine.moves());
    ASSERT_TRUE(machine.transition(S::PoweringOn));
    EXPECT_EQ(std::future_status::ready, waiter.wait_for(scaled(std::chrono::seconds(10))));

    // A waiter that looked before the move goes on at once.
    EXPECT_EQ(std::future_status::ready,
              waiting(atStart).wait_for(scaled(std::chrono::seconds(10))));
    EXPECT_EQ(atStart + 1, machine.moves());
}

}  // namespace
