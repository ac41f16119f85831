// The ducking thread's passes, driven one at a time with a clock and signal levels the test
// controls, and the hub's ducking setters.
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "control/duckingprocess.h"
#include "hubfakes.h"
#include "interfaces/web/wshandle.h"

namespace {

class FakeEnvironment : public DuckingEnvironment {
public:
    bool IsPowerOn() override {
        if (powerSequence.empty())
            return powered;
        const bool value = powerSequence.front();
        powerSequence.erase(powerSequence.begin());
        return value;
    }
    // The passes of these tests never wait: the thread's run does.
    uint64_t PowerChanges() override { return 0; }
    void WaitForPowerChange(uint64_t) override {}
    int ClipBits() override { return clipBits; }
    void CheckVolcStatus() override { ++volcPolls; }
    void UpdateInputStat(int present) override { inputStats.push_back(present); }
    void SetLedState(int slot, int value) override { leds.push_back({slot, value}); }
    uint32_t NowMs() const { return static_cast<uint32_t>(nowUs / 1000); }

    void advance(std::chrono::microseconds time) { nowUs += static_cast<uint64_t>(time.count()); }

    bool powered = true;
    // The answers of the next calls of IsPowerOn, before `powered` again.
    std::vector<bool> powerSequence;
    int clipBits = 0;
    // In microseconds; near the wrap of the 32-bit millisecond clock, which the intervals must
    // survive.
    uint64_t nowUs = 0xFFFFF000ull * 1000;
    int volcPolls = 0;
    std::vector<int> inputStats;
    std::vector<std::array<int, 2>> leds;
};

// Where the recording signal processor's other calls go.
struct CallSink {
    hubfakes::Calls calls;
};

// The signal processor: levels the test sets, ducking gains and readings it records.
class FakeDsp : private CallSink, public hubfakes::FakeDsp {
public:
    explicit FakeDsp(FakeEnvironment& environment)
        : hubfakes::FakeDsp(CallSink::calls), environment(environment) {}

    void SetDuckingGain(int input, float dB) override {
        gains.push_back({input, dB, environment.NowMs()});
    }
    void GetSignalLevels(SignalLevels& read) override {
        ++readings;
        read = levels;
    }

    std::vector<float> gainsOf(int input) const {
        std::vector<float> values;
        for (const auto& gain : gains) {
            if (gain.input == input)
                values.push_back(gain.dB);
        }
        return values;
    }

    FakeEnvironment& environment;
    SignalLevels levels{};
    struct Gain {
        int input;
        float dB;
        uint32_t ms;
    };
    std::vector<Gain> gains;
    // Readings of the six levels, which the detection and the signal watch share.
    size_t readings = 0;
};

using Gains = std::vector<float>;
const Gains kDuck20{-4, -8, -12, -16, -20};
const Gains kRecover20{-16, -12, -8, -4, 0};

int32_t level(float dB) {
    return OutputHandle::DbToLinear(dB);
}

class DuckingTest : public testing::Test {
protected:
    void SetUp() override {
        auto fakeEnvironment = std::make_unique<FakeEnvironment>();
        environment = fakeEnvironment.get();
        auto fakeDsp = std::make_unique<FakeDsp>(*fakeEnvironment);
        dsp = fakeDsp.get();
        auto process = std::make_unique<DuckingProcess>(&hub, std::move(fakeEnvironment));
        ducking = process.get();
        hub.SetAudioChain(std::move(fakeDsp), nullptr, std::move(process));
        daemonBoardHub().powerOn.SetDspReady(true);
        hub.faces().inputs.SetInputChanging(false);
        // Six independent inputs; input 1 (index 0) is the source, with threshold -30 dB.
        loadInputs("input_mode='mono'");
        ducking->Enable();
        hub.faces().ducking.SetDuckingEnable(0, 1, 0);
        hub.faces().ducking.SetDuckingParameter(0, "threshold", -30, 1);
    }
    void TearDown() override {
        daemonBoardHub().powerOn.SetDspReady(false);
        hub.SetAudioChain(nullptr, nullptr, nullptr);
        setWebLogin(hub, false);
    }

    // The input records as a start-up loads them, with the stored rows changed so.
    void loadInputs(const std::string& change) {
        ASSERT_EQ("", settingsdb::exec("UPDATE inputsetting SET " + change + ";"));
        hub.LoadSettings();
    }
    // The first 0.2 s after power-on, which leave the DSP alone: passes 10 ms apart, from the
    // first that finds the unit on with its DSP ready to the last before 0.2 s have passed.
    void settle() {
        for (int i = 0; i < 20; ++i)
            pass();
    }
    bool pass(int ms = 10) {
        environment->advance(std::chrono::milliseconds(ms));
        return ducking->Pass(environment->NowMs());
    }
    void run(int ms) {
        for (int t = 0; t < ms; t += 10)
            pass();
    }
    // Passes until input k has gains written, at most for the time given.
    bool runUntilGains(int k, int ms) {
        for (int t = 0; t < ms && dsp->gainsOf(k).empty(); t += 10)
            pass();
        return !dsp->gainsOf(k).empty();
    }

    SystemControl& hub = freshHub();
    FakeEnvironment* environment = nullptr;
    FakeDsp* dsp = nullptr;
    DuckingProcess* ducking = nullptr;
};

TEST_F(DuckingTest, NothingTouchesTheDspFor200msAfterPowerOn) {
    settle();
    EXPECT_EQ(0u, dsp->readings);
    EXPECT_EQ(0, environment->volcPolls);
    pass();
    EXPECT_EQ(1u, dsp->readings);
    EXPECT_EQ(1, environment->volcPolls);

    // Powered off for one pass, or the DSP not ready: the time starts again, and the thread
    // waits for the power manager instead of coming back.
    environment->powered = false;
    EXPECT_FALSE(pass());
    environment->powered = true;
    settle();
    daemonBoardHub().powerOn.SetDspReady(false);
    EXPECT_FALSE(pass());
    daemonBoardHub().powerOn.SetDspReady(true);
    settle();
    EXPECT_EQ(1u, dsp->readings);
    pass();
    EXPECT_EQ(2u, dsp->readings);
}

// The passes at the thread's schedule, 10 ms apart: each pass reads the six levels once, and the
// detection judges every reading (an attack time of 100 ms is five of them); the attenuation
// step comes on the first pass more than 100 ms after the last, the web push once a second.
TEST_F(DuckingTest, EachPassReadsOnceAndTheStepAndThePushKeepTheirIntervals) {
    // A depth below 5 never gets past 0 dB (each raise truncates to 0): while the source is
    // attacked the input is raised, and written, at every step. Its writes mark the steps.
    hub.faces().ducking.SetDuckingParameter(1, "depth", 4, 0);
    setWebLogin(hub, true);
    WSHandle::getInstance().TakeBroadcastMessages();
    const LogCapture lines;
    dsp->levels[0] = level(-20);

    std::vector<uint32_t> pushes;
    size_t readingsToAttack = 0;
    constexpr size_t kPasses = 300;
    for (size_t n = 0; n < kPasses; ++n) {
        ASSERT_TRUE(pass());
        for (const std::string& text : WSHandle::getInstance().TakeBroadcastMessages()) {
            if (text.rfind(R"({"type":"input_settings")", 0) == 0)
                pushes.push_back(environment->NowMs());
        }
        if (readingsToAttack == 0 && lines.has("debug", "***Input 1 Attacked!"))
            readingsToAttack = dsp->readings;
    }

    EXPECT_EQ(5u, readingsToAttack);
    // Every pass after the first 0.2 s, one reading each.
    ASSERT_EQ(kPasses - 20, dsp->readings);

    std::vector<uint32_t> steps;
    for (const auto& gain : dsp->gains) {
        if (gain.input == 1 && (steps.empty() || steps.back() != gain.ms))
            steps.push_back(gain.ms);
    }
    ASSERT_GT(steps.size(), 20u);
    for (size_t i = 1; i < steps.size(); ++i)
        EXPECT_EQ(110u, steps[i] - steps[i - 1]) << i;

    ASSERT_EQ(3u, pushes.size());
    for (size_t i = 1; i < pushes.size(); ++i)
        EXPECT_EQ(1000u, pushes[i] - pushes[i - 1]) << i;
}

// The passes keep the ducking records parsed: a change is taken at the next pass, whether a
// setter or a restored configuration made it.
TEST_F(DuckingTest, ChangedRecordsAreTakenAtTheNextPass) {
    settle();
    run(200);
    std::vector<DuckingSetting> section = hub.faces().ducking.GetDuckingSettings();
    section[2].depth = "10";
    ASSERT_EQ(0, restoreSection(section));
    hub.faces().ducking.SetDuckingParameter(3, "depth", 5, 0);

    dsp->levels[0] = level(-20);
    ASSERT_TRUE(runUntilGains(1, 500));
    EXPECT_EQ(kDuck20, dsp->gainsOf(1));
    EXPECT_EQ((Gains{-2, -4, -6, -8, -10}), dsp->gainsOf(2));
    EXPECT_EQ((Gains{-1, -2, -3, -4, -5}), dsp->gainsOf(3));
}

TEST_F(DuckingTest, AttackAfterItsCountDucksTheOthersAndReleaseBringsThemBack) {
    settle();
    // Attack time 100 ms: five detections in a row with signal. One without restarts the count.
    dsp->levels[0] = level(-20);
    run(40);
    dsp->levels[0] = level(-40);
    run(10);
    dsp->levels[0] = level(-20);
    run(40);
    EXPECT_TRUE(dsp->gains.empty());

    const LogCapture lines;
    ASSERT_TRUE(runUntilGains(1, 200));
    for (int k = 1; k < 6; ++k)
        EXPECT_EQ(kDuck20, dsp->gainsOf(k)) << k;
    EXPECT_EQ(Gains{}, dsp->gainsOf(0));
    EXPECT_TRUE(lines.has("debug", "***Input 1 Attacked!"));
    EXPECT_TRUE(lines.has("info", "Input2 Ducking Started"));

    // Ducked and held while the source goes on.
    dsp->gains.clear();
    run(2000);
    EXPECT_TRUE(dsp->gains.empty());

    // Release time 1000 ms: fifty silent detections, then one step back up.
    dsp->levels[0] = 0;
    run(490);
    EXPECT_TRUE(dsp->gains.empty());
    ASSERT_TRUE(runUntilGains(1, 700));
    for (int k = 1; k < 6; ++k)
        EXPECT_EQ(kRecover20, dsp->gainsOf(k)) << k;
    EXPECT_TRUE(lines.has("debug", "***Input 1 Released!"));
    EXPECT_TRUE(lines.has("info", "Input6 Ducking Recovered"));
}

TEST_F(DuckingTest, DepthsThatAreNotAMultipleOfFiveOrZero) {
    hub.faces().ducking.SetDuckingParameter(1, "depth", 7, 0);
    hub.faces().ducking.SetDuckingParameter(2, "depth", 0, 0);
    hub.faces().ducking.SetDuckingParameter(0, "release_time", 20, 0);
    settle();
    dsp->levels[0] = level(-20);
    ASSERT_TRUE(runUntilGains(1, 500));
    EXPECT_EQ((Gains{-1, -2, -3, -4, -5}), dsp->gainsOf(1));
    // Depth 0 is reached, with 0 dB written, at its first raise.
    EXPECT_EQ(Gains{0}, dsp->gainsOf(2));

    // Released before the next step: the half-ducked input keeps its 5 dB.
    dsp->levels[0] = 0;
    run(1000);
    EXPECT_EQ((Gains{-1, -2, -3, -4, -5}), dsp->gainsOf(1));

    // A later attack completes the raise.
    dsp->levels[0] = level(-20);
    run(300);
    EXPECT_EQ((Gains{-1, -2, -3, -4, -5, -6, -7}), dsp->gainsOf(1));
}

TEST_F(DuckingTest, WithoutAnySourceEveryDuckedInputComesBack) {
    settle();
    dsp->levels[0] = level(-20);
    ASSERT_TRUE(runUntilGains(1, 500));
    dsp->gains.clear();

    hub.faces().ducking.SetDuckingEnable(0, 0, 0);
    ASSERT_TRUE(runUntilGains(1, 200));
    for (int k = 1; k < 6; ++k)
        EXPECT_EQ(kRecover20, dsp->gainsOf(k)) << k;
}

TEST_F(DuckingTest, AnAttackTimeBelow20msAttacksAtTheNextDetection) {
    hub.faces().ducking.SetDuckingParameter(0, "attack_time", 10, 0);
    settle();
    ASSERT_TRUE(runUntilGains(1, 200));
    EXPECT_EQ(kDuck20, dsp->gainsOf(1));
}

TEST_F(DuckingTest, StoredValuesThatAreNotNumbersOrOutOfRangeFallBackToTheDefaults) {
    // A negative depth would boost the input.
    settingsdb::exec(
        "UPDATE duckingsetting SET attack_time='soon', release_time='' WHERE id=0;"
        "UPDATE duckingsetting SET depth='deep' WHERE id=1;"
        "UPDATE duckingsetting SET depth='99999999999' WHERE id=2;"
        "UPDATE duckingsetting SET depth='-20' WHERE id=3;");
    hub.LoadSettings();
    settle();
    dsp->levels[0] = level(-20);
    ASSERT_TRUE(runUntilGains(1, 500));
    EXPECT_EQ(kDuck20, dsp->gainsOf(1));
    EXPECT_EQ(kDuck20, dsp->gainsOf(2));
    EXPECT_EQ(kDuck20, dsp->gainsOf(3));
}

TEST_F(DuckingTest, AMicrophoneSourceCounts14dBHigher) {
    loadInputs("analog_type='microphone' WHERE id=0");
    hub.faces().ducking.SetDuckingParameter(0, "threshold", -30, 1);
    settle();
    dsp->levels[0] = level(-20);
    run(1000);
    EXPECT_TRUE(dsp->gains.empty());
    dsp->levels[0] = level(-10);
    EXPECT_TRUE(runUntilGains(1, 500));
}

TEST_F(DuckingTest, SignalWatchDrivesTheInputLedsAndTheStandbyReport) {
    settle();
    pass();
    EXPECT_EQ(std::vector<int>{0}, environment->inputStats);

    // Above the detect threshold (-71 dB): LED slot 4 for input 3.
    dsp->levels[2] = level(-60);
    pass();
    EXPECT_EQ((std::vector<std::array<int, 2>>{{4, 1}}), environment->leds);
    EXPECT_EQ(1, environment->inputStats.back());
    EXPECT_EQ(1, hub.faces().inputs.GetInputSignalState(2));

    // While the input clips its LED shows that, and its state reads 0.
    environment->clipBits = 1 << 2;
    pass();
    EXPECT_EQ(0, hub.faces().inputs.GetInputSignalState(2));
    dsp->levels[2] = 0;
    pass();
    environment->clipBits = 0;
    EXPECT_EQ(1u, environment->leds.size());
    EXPECT_EQ(0, environment->inputStats.back());

    // A web input change in progress holds the LEDs too.
    hub.faces().inputs.SetInputChanging(true);
    dsp->levels[5] = level(-60);
    pass();
    EXPECT_EQ(1u, environment->leds.size());
    hub.faces().inputs.SetInputChanging(false);
    pass();
    EXPECT_EQ((std::array<int, 2>{7, 1}), environment->leds.back());

    // Cleared, the state shows the input's present signal again at the next pass.
    hub.faces().inputs.ClearInputSignalState(5);
    EXPECT_EQ(0, hub.faces().inputs.GetInputSignalState(5));
    pass();
    EXPECT_EQ(1, hub.faces().inputs.GetInputSignalState(5));
    EXPECT_EQ(0, hub.faces().inputs.GetInputSignalState(6));

    // Powered off during the pass: every state is cleared.
    environment->powerSequence = {true, false};
    pass();
    EXPECT_EQ(0, hub.faces().inputs.GetInputSignalState(5));
}

TEST_F(DuckingTest, TheInputPageIsPushedOnceASecondWhileAWebUserIsLoggedIn) {
    const auto inputPushes = [] {
        int count = 0;
        for (const std::string& text : WSHandle::getInstance().TakeBroadcastMessages())
            count += text.rfind(R"({"type":"input_settings")", 0) == 0;
        return count;
    };
    inputPushes();
    settle();
    run(3000);
    EXPECT_EQ(0, inputPushes());

    setWebLogin(hub, true);
    run(2990);
    EXPECT_EQ(3, inputPushes());
}

TEST_F(DuckingTest, SettersFollowTheStereoPairAndForce) {
    loadInputs("input_mode='stereo' WHERE id=2");
    const auto stored = [](const char* column, int row) {
        return settingsdb::cell(std::string("SELECT ") + column +
                                " FROM duckingsetting WHERE id=" + std::to_string(row) + ";");
    };

    EXPECT_EQ(1, hub.faces().ducking.SetDuckingParameter(2, "depth", 12, 0));
    EXPECT_EQ("12", stored("depth", 2));
    EXPECT_EQ("12", stored("depth", 3));
    hub.faces().ducking.SetDuckingEnable(3, 1, 0);
    EXPECT_EQ("enable", stored("enabled", 2));
    EXPECT_EQ("enable", stored("enabled", 3));
    // Input 5 is mono: alone.
    EXPECT_EQ(1, hub.faces().ducking.SetDuckingParameter(4, "release_time", 500, 0));
    EXPECT_EQ("500", stored("release_time", 4));
    EXPECT_EQ("1000", stored("release_time", 5));

    // Equal values: nothing without force, stored again with it.
    settingsdb::exec("UPDATE duckingsetting SET depth='x' WHERE id=2;");
    EXPECT_EQ(0, hub.faces().ducking.SetDuckingParameter(2, "depth", 12, 0));
    EXPECT_EQ("x", stored("depth", 2));
    EXPECT_EQ(1, hub.faces().ducking.SetDuckingParameter(2, "depth", 12, 1));
    EXPECT_EQ("12", stored("depth", 2));

    EXPECT_EQ(0, hub.faces().ducking.SetDuckingParameter(6, "depth", 12, 1));
    EXPECT_EQ(0, hub.faces().ducking.SetDuckingParameter(1, "colour", 3, 1));

    hub.faces().ducking.SetDuckingDefault();
    for (int row = 0; row < 6; ++row) {
        EXPECT_EQ((settingsdb::Rows{{"disable", "20", "-30", "100", "1000"}}),
                  settingsdb::query("SELECT enabled, depth, threshold, attack_time, release_time "
                                    "FROM duckingsetting WHERE id=" +
                                    std::to_string(row) + ";"));
    }
}

}  // namespace
