#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "../control/hubtest.h"
#include "../deadline.h"
#include "../foundation/logcapture.h"
#include "control/systemcontrol.h"
#include "foundation/clock.h"
#include "hardware/leds/currentled.h"
#include "simulatedboard.h"

namespace {

using nlohmann::json;
using Lines = std::vector<std::string>;

constexpr auto kDeadline = std::chrono::seconds(20);
// The chip's start waits a second of the program's time; the tests need not.
constexpr int kFastClock = 50;

const json kOff = {{"colour", "off"}, {"brightness", 0}};
const json kSignal = {{"colour", "signal"}, {"brightness", 255}};
const json kClip = {{"colour", "clip"}, {"brightness", 255}};

// The LED thread runs on the simulated board for every test of this file: started once (its
// chip start with it), and each test's fresh board gets the chip started again, as a power-on
// does.
class Panel : public SimulatedBoard {
protected:
    void SetUp() override {
        SimulatedBoard::SetUp();
        // The thread follows the hub's device state from its start.
        connectBoardOnce(SystemControl::getInstance());
        static bool started = false;
        Clock::setSpeed(kFastClock);
        if (!started) {
            started = true;
            led.start();
            waitFor([&] { return chips.chip("leds")["current"] == 0xFF; }, "the chip's start");
        } else {
            led.InitChip();
        }
        Clock::setSpeed(1);
        // Every slot at 0, as in a new process.
        for (int slot = 0; slot < kLedSlots; ++slot) {
            led.UnlockLedSlot(slot);
            led.SetLedState(slot, 0);
        }
        settle();
    }

    // Leaves the thread with nothing to draw: no blinking, no slot 10.
    void TearDown() override {
        SystemControl::getInstance().faces().device.SetBlink("disabled");
        led.SetLedState(10, 0);
        settle();
        SimulatedBoard::TearDown();
    }

    json panel() { return chips.call("panel")["panel"]; }
    // The LED driver's update writes after the mark, oldest first: {"seq", "us", "panel"}.
    json updates(uint64_t since) { return chips.call("panel", {{"since", since}})["updates"]; }

    void waitFor(const std::function<bool()>& done, const std::string& what) {
        const auto deadline = deadlineIn(kDeadline);
        while (!done()) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline)
                << "waiting for " << what << "; the panel: " << panel().dump();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    // Returns once the thread has finished three whole passes begun after this call (a change
    // can take two: the bar override, then the level): the power LED, drawn first in every
    // pass whether the chip is ready or not, changes four times, each in a later pass than the
    // one before. Leaves it in the standby colour.
    void settle() {
        for (int round = 0; round < 4; ++round) {
            const bool on = round % 2 == 0;
            led.SetLedState(11, on ? 1 : 0);
            waitFor([&] { return panel()["power"] == (on ? "power-on" : "standby"); }, "power");
        }
    }

    // Waits for `count` changes of the part of the panel from dark to lit or back in the update
    // writes after the mark: the time (us) of each and whether it was lit after it.
    void waitForToggles(uint64_t since, const char* part, bool litBefore, size_t count,
                        std::vector<int64_t>& times, std::vector<bool>& lit) {
        waitFor(
            [&] {
                times.clear();
                lit.clear();
                bool before = litBefore;
                for (const json& update : updates(since)) {
                    const bool now = update["panel"][json::json_pointer(part)] != 0;
                    if (now == before)
                        continue;
                    times.push_back(update["us"]);
                    lit.push_back(now);
                    before = now;
                }
                return times.size() >= count;
            },
            std::to_string(count) + " toggles of " + part);
    }

    // The changes come in turns, starting as given, never closer than the period, and at least
    // two of them about a period apart (a late wake-up of a busy machine's scheduler stretches
    // a gap, so that bound scales with the deadlines).
    void expectToggling(const std::vector<int64_t>& times, const std::vector<bool>& lit,
                        bool firstLit, int64_t periodUs) {
        int64_t shortest = INT64_MAX;
        for (size_t i = 0; i < times.size(); ++i) {
            EXPECT_EQ(firstLit == (i % 2 == 0), lit[i]) << i;
            if (i == 0)
                continue;
            EXPECT_LE(periodUs, times[i] - times[i - 1]) << i;
            shortest = std::min(shortest, times[i] - times[i - 1]);
        }
        EXPECT_GT(2 * deadlineFactor() * periodUs, shortest);
    }

    CurrentLed& led = CurrentLed::getInstance();
};

TEST_F(Panel, EachSlotDrawsItsPartOfThePanelAndALockedSlotKeepsItsAlarm) {
    enum Write { kPlain, kLocked, kUnlocked };
    struct Case {
        int slot;
        int value;
        Write write;
        const char* shows;  // a part of the panel (a JSON pointer) ...
        json expected;      // ... and what it shows after the write
    };
    const Case cases[] = {
        {0, 1, kPlain, "/mute", 120},  // 0xAF
        {0, 0, kPlain, "/mute", 0},
        {1, 45, kPlain, "/bar", {255, 255, 255, 255, 61, 0, 0, 0, 0, 0}},  // the fifth at 125
        {1, 100, kPlain, "/bar", {255, 255, 255, 255, 255, 255, 255, 255, 255, 255}},
        {1, 100, kPlain, "/bar_after", 0},
        {1, 45, kPlain, "/bar", {255, 255, 255, 255, 61, 0, 0, 0, 0, 0}},
        {2, 1, kPlain, "/inputs/0", kSignal},
        {7, 2, kPlain, "/inputs/5", kClip},
        {7, 0, kPlain, "/inputs/5", kOff},
        // An alarm locks the slot: ordinary writes leave it until it is unlocked.
        {4, 2, kLocked, "/inputs/2", kClip},
        {4, 1, kPlain, "/inputs/2", kClip},
        {4, 0, kUnlocked, "/inputs/2", kOff},
        {4, 1, kPlain, "/inputs/2", kSignal},
        // Only a clip colour or the bar override is an alarm.
        {3, 1, kLocked, "/inputs/1", kOff},
        {3, 1, kPlain, "/inputs/1", kSignal},
        // The bar override: only the last two segments; a new level waits for its end.
        {8, 1, kLocked, "/bar", {0, 0, 0, 0, 0, 0, 0, 0, 255, 255}},
        {1, 70, kPlain, "/bar", {0, 0, 0, 0, 0, 0, 0, 0, 255, 255}},
        {8, 0, kPlain, "/bar", {0, 0, 0, 0, 0, 0, 0, 0, 255, 255}},
        {8, 0, kUnlocked, "/bar", {255, 255, 255, 255, 255, 255, 255, 0, 0, 0}},
        // Slots outside 0 to 11 are nothing.
        {12, 1, kPlain, "/mute", 0},
        {-1, 1, kPlain, "/mute", 0},
    };
    for (const Case& c : cases) {
        if (c.write == kLocked) {
            led.SetLedStateLocked(c.slot, c.value);
        } else {
            if (c.write == kUnlocked)
                led.UnlockLedSlot(c.slot);
            led.SetLedState(c.slot, c.value);
        }
        settle();
        EXPECT_EQ(c.expected, panel()[json::json_pointer(c.shows)])
            << "slot " << c.slot << " value " << c.value << " write " << c.write;
    }
}

TEST_F(Panel, TheEndOfTheBarOverrideShowsTheLastLevelThenTheNewOne) {
    led.SetLedState(1, 45);
    settle();
    led.SetLedStateLocked(8, 1);
    settle();
    led.SetLedState(1, 70);
    const uint64_t before = chips.mark();
    led.UnlockLedSlot(8);
    led.SetLedState(8, 0);
    waitFor([&] { return panel()["bar"][6] == 255; }, "the new level");
    std::vector<json> bars;
    for (const json& update : updates(before)) {
        if (bars.empty() || bars.back() != update["panel"]["bar"])
            bars.push_back(update["panel"]["bar"]);
    }
    EXPECT_EQ((std::vector<json>{{255, 255, 255, 255, 61, 0, 0, 0, 0, 0},
                                 {255, 255, 255, 255, 255, 255, 255, 0, 0, 0}}),
              bars);
}

TEST_F(Panel, NothingIsDrawnOnTheChipBeforeItIsStartedAgain) {
    led.ClearReady();
    const uint64_t before = chips.mark();
    led.SetLedState(0, 1);
    led.SetLedState(1, 50);
    led.SetLedState(3, 2);
    settle();
    // The power LED is drawn (its lines are no chip's), the chip's slots wait.
    EXPECT_EQ(Lines{}, transactions("i2c-1", 2, before));

    LogCapture log;
    const uint64_t started = chips.mark();
    Clock::setSpeed(kFastClock);
    led.InitChip();
    Clock::setSpeed(1);
    // Reset, enabled, its identity read, full current.
    const Lines start = transactions("i2c-1", 2, started);
    ASSERT_LE(5u, start.size());
    EXPECT_EQ((Lines{"write 68 2 7f00", "write 68 2 0001", "write 68 1 7f", "read 68 1 18",
                     "write 68 2 6eff"}),
              Lines(start.begin(), start.begin() + 5));
    EXPECT_FALSE(log.has("error", "aw210xx_init:read chip id failed. val = 0x18"));
    waitFor(
        [&] {
            const json now = panel();
            return now["mute"] == 120 && now["bar"][4] == 255 && now["bar"][5] == 0 &&
                   now["inputs"][1] == kClip;
        },
        "the waiting slots");
    EXPECT_EQ("standby", panel()["power"]);
}

TEST_F(Panel, TheBlinkSettingTogglesTheWholePanelEvery100MsThenTheSlotsComeBack) {
    led.SetLedState(0, 1);
    settle();
    const uint64_t before = chips.mark();
    SystemControl& hub = SystemControl::getInstance();
    hub.faces().device.SetBlink("enabled");
    std::vector<int64_t> times;
    std::vector<bool> lit;
    waitForToggles(before, "/mute", true, 7, times, lit);
    // Dark first.
    expectToggling(times, lit, false, 100000);

    // Off again: the panel dark but for the power LED (the standby colour, the unit being
    // off), then its slots.
    const uint64_t stopped = chips.mark();
    hub.faces().device.SetBlink("disabled");
    const json dark = {{"mute", 0},
                       {"inputs", {kOff, kOff, kOff, kOff, kOff, kOff}},
                       {"bar", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
                       {"bar_after", 0}};
    json shown = dark;
    shown["mute"] = 120;
    std::vector<json> states;
    waitFor(
        [&] {
            states.clear();
            for (const json& update : updates(stopped))
                states.push_back(update["panel"]);
            return !states.empty() && states.back() == shown;
        },
        "the slots again");
    EXPECT_NE(states.end(), std::find(states.begin(), states.end(), dark));
    EXPECT_EQ("standby", panel()["power"]);
}

TEST_F(Panel, SlotTenTogglesTheWholePanelEvery26PassesThenTheSlotsComeBack) {
    led.SetLedState(0, 1);
    led.SetLedState(1, 30);
    settle();
    const uint64_t before = chips.mark();
    led.SetLedState(10, 1);
    std::vector<int64_t> times;
    std::vector<bool> lit;
    waitForToggles(before, "/bar/9", false, 4, times, lit);
    // The first toggle lights the panel.
    expectToggling(times, lit, true, 260000);

    led.SetLedState(10, 0);
    waitFor(
        [&] {
            const json now = panel();
            return now["mute"] == 120 && now["bar"][2] == 255 && now["bar"][3] == 0;
        },
        "the slots again");
}

TEST_F(Panel, TheFactoryTestsEndDarkOrWithThePanelDrawnAgain) {
    led.SetLedState(0, 1);
    led.SetLedState(1, 30);
    led.SetLedState(4, 2);
    led.SetLedState(11, 1);
    waitFor([&] { return panel()["power"] == "power-on" && panel()["bar"][2] == 255; }, "slots");
    // The tests' pauses take seconds of the program's time.
    Clock::setSpeed(1000);
    led.TestLevelBar();
    EXPECT_EQ(json({0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), panel()["bar"]);
    led.TestStatusLeds();
    EXPECT_EQ(json({kOff, kOff, kOff, kOff, kOff, kOff}), panel()["inputs"]);
    EXPECT_EQ(0, panel()["mute"]);
    led.TestAllLeds();
    Clock::setSpeed(1);
    waitFor(
        [&] {
            const json now = panel();
            return now["mute"] == 120 && now["bar"][2] == 255 && now["bar"][3] == 0 &&
                   now["inputs"][2] == kClip && now["power"] == "power-on";
        },
        "the slots drawn again");
}

}  // namespace
