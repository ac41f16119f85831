// The standby and trigger policy's decisions: from a cause, the stored policy and the board's
// inputs, the power requests, mutes and countdown changes, in order.
#include "control/standbydecision.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "control/powerrequest.h"

namespace standbydecisiontest {

// The board's inputs as plain fields, so a test sets exactly what the decision will read. As
// declared, the trigger input is inactive, the unit is powered and no input has a signal. The two
// signal answers are separate fields and nothing here keeps them in step: both may be false at
// once.
struct Board : BoardInputs {
    bool active = false;
    bool on = true;
    bool quiet = true;
    bool signal = false;
    // Mutable because triggerActive() is const and still has to count.
    mutable int triggerReads = 0;

    // Each call adds one, so a test can tell whether a decision asked for the trigger at all,
    // which its actions alone would not show.
    bool triggerActive() const override {
        ++triggerReads;
        return active;
    }
    bool powered() const override { return on; }
    // True means silence, the opposite sense of signalPresent().
    bool noInputSignal() const override { return quiet; }
    bool signalPresent() const override { return signal; }
};

// Four bools in a row, so the compiler cannot catch a swap; the named constants further down keep
// the calls readable. Leaving out the last two gives a quiet board.
Board board(bool active, bool on, bool quiet = true, bool signal = false) {
    Board inputs;
    inputs.active = active;
    inputs.on = on;
    inputs.quiet = quiet;
    inputs.signal = signal;
    return inputs;
}

// The stored texts, as the records hold them.
struct Stored {
    // A row names only the fields it changes, so these defaults shape the expected lists of the
    // others. Changing one here moves expectations in rows that never mention it.
    const char* trigger = "on";
    const char* operation = "network_standby";
    const char* autoStandby = "enabled";
    // Minutes as text, where the countdown counts seconds: "15" is expected as 15 * 60 = 900, "30"
    // as 1800, and "0" arms nothing.
    const char* minutes = "15";
    const char* networkStandby = "enabled";
    const char* lowPowerStandby = "disabled";
    const char* signalSense = "enabled";

    // Goes through the two setting records and StandbyPolicyState::of instead of filling a state
    // by hand, so the rows also cover how odd texts such as "maybe" or "soon" are read.
    StandbyPolicyState state() const {
        SystemSetting system;
        system.trigger = trigger;
        system.trigger_operation = operation;
        system.autostandby = autoStandby;
        system.autostandby_time = minutes;
        StandbySetting standby;
        standby.network_standby = networkStandby;
        standby.low_power_standby = lowPowerStandby;
        standby.audio_signal_detect = signalSense;
        return StandbyPolicyState::of(system, standby);
    }
};

// The other five fields keep the defaults of Stored: a trigger set to "mute" still comes with
// network standby and auto standby enabled.
Stored trigger(const char* value, const char* operation) {
    Stored stored;
    stored.trigger = value;
    stored.operation = operation;
    return stored;
}

// Takes its Stored by value and returns the changed copy, so shared policies such as net and off
// stay intact for the rows after. Calls nest when two fields differ, as in the row where the
// countdown expires into low power standby.
Stored with(Stored stored, const char* Stored::*field, const char* value) {
    stored.*field = value;
    return stored;
}

using Kind = StandbyAction::Kind;
// The braces fill StandbyAction by position: kind, request, mute, seconds. A field added or moved
// there must be followed in this helper and the two below.
StandbyAction request(int state) {
    return {Kind::Request, state};
}
// The 0 only fills the place of the request; false is the release of a mute, an action of its own
// and not the absence of one.
StandbyAction mute(bool on) {
    return {Kind::DeviceMute, 0, on};
}
StandbyAction arm(int seconds) {
    return {Kind::ArmCountdown, 0, false, seconds};
}
// A kind of its own, not a Request carrying kPowerOn. The rows expect it at start-up only; the
// other causes ask for power with kOn.
const StandbyAction kPowerOnNow{Kind::PowerOnNow};
// Stands before arm() wherever a row expects both, so the old countdown is gone before the new one
// starts. The signal report and the power-on arm without it.
const StandbyAction kDisarm{Kind::DisarmCountdown};
const StandbyAction kOn = request(PowerRequest::kPowerOn);
const StandbyAction kNet = request(PowerRequest::kNetworkStandby);
const StandbyAction kEco = request(PowerRequest::kLowPowerStandby);

constexpr bool kActive = true;
constexpr bool kInactive = false;
constexpr bool kPowered = true;
constexpr bool kOff = false;
constexpr bool kQuiet = true;
// False because it answers the question "no input signal?", the third argument of board(). Alone
// it leaves signalPresent() false too; a row that needs a signal reported as present adds true as
// the fourth argument.
constexpr bool kSignal = false;

const char* const kNetOp = "network_standby";
const char* const kEcoOp = "low_power_standby";

// Turns a list into one text, so a single comparison covers kinds, values and order, and a failure
// prints both lists in full. arm(900) becomes "Arm(0,0,900) "; an empty list becomes an empty
// text.
std::string describe(const std::vector<StandbyAction>& actions) {
    // Indexed by the enumerator's value, so the order must be that of Kind, and a new kind needs
    // its name added here.
    static const char* const names[] = {"Request", "PowerOnNow", "DeviceMute", "Arm", "Disarm"};
    std::string text;
    for (const StandbyAction& action : actions) {
        // The mute flag is promoted to int and prints as 0 or 1. All values are written whatever
        // the kind, so a stray one in a field that kind does not use also counts as a difference.
        text += std::string(names[static_cast<int>(action.kind)]) + "(" +
                std::to_string(action.request) + "," + std::to_string(action.mute) + "," +
                std::to_string(action.seconds) + ") ";
    }
    return text;
}

TEST(StandbyDecision, EachCauseFromThePolicyAndTheBoard) {
    struct Case {
        const char* what;
        // The cause picks the rules, so one policy and board can give different lists. Low power
        // with an active trigger and a powered unit expects kDisarm, arm(900), kEco when the
        // trigger is stored, kDisarm, kEco when it is reconsidered, and kEco alone on an edge.
        StandbyCause cause;
        // The policy before the change, which tells whether a mute has to be undone: going from
        // mute to low power expects mute(false) ahead of kEco, while going from network standby to
        // mute expects kOn and then mute(true).
        Stored before;
        // The policy the decision works from. In the row that stores "30", the countdown is 1800
        // seconds although the policy before it still says 15 minutes.
        Stored now;
        // Power matters as much as the trigger: when an active network trigger is stored as on, a
        // powered unit is sent to network standby and one that is off gets no action.
        Board inputs;
        // Order is part of the expectation. A signal that wakes the unit asks for power first and
        // disarms after, while a reconsidered trigger with the unit off disarms first.
        std::vector<StandbyAction> actions;
    };
    // The trigger's operation and the standby a countdown ends in are separate choices. The expiry
    // rows keep this operation and still end in network standby, low power standby or nothing, by
    // the two standby fields alone.
    const Stored net = trigger("on", kNetOp);
    const Stored eco = trigger("on", kEcoOp);
    // With this operation an edge changes the mute and not the power: releasing the input expects
    // mute(false) and no request.
    const Stored muting = trigger("on", "mute");
    // The trigger is off, but network standby itself stays enabled. So turning the trigger off
    // leaves the countdown of a powered unit running, while the row that also disables network
    // standby, with the unit off, expects kDisarm and kOn.
    const Stored off = trigger("off", kNetOp);
    // For the rows where the mute must be released although the input is still active, because the
    // trigger no longer counts.
    const Stored offMuting = trigger("off", "mute");
    using C = StandbyCause;
    // A row with an empty list is a check as well: any action at all fails it. At start-up, for
    // instance, an active network trigger expects nothing and an active low power trigger expects
    // kEco, while a trigger that is off or inactive lets the unit power on.
    const Case cases[] = {
        // A stored trigger operation acts while the input is active, the trigger on or not.
        {"operation low power, active, was mute",
         C::TriggerOperationStored,
         muting,
         trigger("off", kEcoOp),
         board(kActive, kPowered),
         {kDisarm, arm(900), mute(false), kEco}},
        {"operation mute, active",
         C::TriggerOperationStored,
         net,
         muting,
         board(kActive, kPowered),
         {kOn, mute(true)}},
        {"operation network, inactive",
         C::TriggerOperationStored,
         muting,
         net,
         board(kInactive, kOff),
         {}},
        {"operation low power, unit off",
         C::TriggerOperationStored,
         net,
         eco,
         board(kInactive, kOff),
         {kDisarm}},

        {"trigger on, network, active",
         C::TriggerStored,
         off,
         net,
         board(kActive, kPowered),
         {kNet}},
        {"trigger on, network, active, off", C::TriggerStored, off, net, board(kActive, kOff), {}},
        {"trigger on, network, inactive",
         C::TriggerStored,
         off,
         net,
         board(kInactive, kPowered),
         {kOn}},
        {"trigger on, low power, active",
         C::TriggerStored,
         off,
         eco,
         board(kActive, kPowered),
         {kDisarm, arm(900), kEco}},
        {"trigger on, mute, active",
         C::TriggerStored,
         off,
         muting,
         board(kActive, kPowered),
         {mute(true)}},
        {"trigger off, network, unit off",
         C::TriggerStored,
         net,
         with(off, &Stored::networkStandby, "disabled"),
         board(kActive, kOff),
         {kDisarm, kOn}},
        {"trigger off, network standby keeps the countdown",
         C::TriggerStored,
         net,
         off,
         board(kActive, kPowered),
         {}},
        {"trigger off, mute",
         C::TriggerStored,
         muting,
         offMuting,
         board(kActive, kPowered),
         {mute(false)}},
        {"trigger neither on nor off",
         C::TriggerStored,
         net,
         trigger("maybe", kNetOp),
         board(kActive, kPowered),
         {}},

        {"network standby enabled",
         C::NetworkStandbyStored,
         off,
         off,
         board(kInactive, kPowered),
         {kDisarm, arm(900)}},
        {"network standby enabled, auto standby disabled",
         C::NetworkStandbyStored,
         off,
         with(off, &Stored::autoStandby, "disabled"),
         board(kInactive, kPowered),
         {kDisarm}},
        {"network standby enabled, unit off",
         C::NetworkStandbyStored,
         off,
         off,
         board(kInactive, kOff),
         {kDisarm}},
        {"network standby disabled",
         C::NetworkStandbyStored,
         off,
         with(off, &Stored::networkStandby, "disabled"),
         board(kInactive, kPowered),
         {kDisarm, kOn}},

        {"low power standby disabled",
         C::LowPowerStandbyStored,
         off,
         off,
         board(kInactive, kPowered),
         {}},
        {"low power standby, inactive, powered",
         C::LowPowerStandbyStored,
         off,
         with(eco, &Stored::lowPowerStandby, "enabled"),
         board(kInactive, kPowered),
         {kDisarm, arm(900)}},
        {"low power standby, inactive, off",
         C::LowPowerStandbyStored,
         off,
         with(eco, &Stored::lowPowerStandby, "enabled"),
         board(kInactive, kOff),
         {kOn}},
        {"low power standby, active, powered",
         C::LowPowerStandbyStored,
         off,
         with(eco, &Stored::lowPowerStandby, "enabled"),
         board(kActive, kPowered),
         {kEco}},
        {"low power standby, active, off",
         C::LowPowerStandbyStored,
         off,
         with(eco, &Stored::lowPowerStandby, "enabled"),
         board(kActive, kOff),
         {}},

        {"countdown field, no signal",
         C::CountdownFieldStored,
         off,
         with(off, &Stored::minutes, "30"),
         board(kInactive, kPowered, kQuiet),
         {kDisarm, arm(1800)}},
        {"countdown field, a signal",
         C::CountdownFieldStored,
         off,
         off,
         board(kInactive, kPowered, kSignal),
         {kDisarm}},
        {"countdown field, the time 0",
         C::CountdownFieldStored,
         off,
         with(off, &Stored::minutes, "0"),
         board(kInactive, kPowered),
         {kDisarm}},
        // Only "enabled" restarts it, where a countdown arms for any text but "disabled".
        {"countdown field, auto standby not a word",
         C::CountdownFieldStored,
         off,
         with(off, &Stored::autoStandby, "yes"),
         board(kInactive, kPowered),
         {kDisarm}},

        {"reconsidered, trigger off, network, unit off",
         C::TriggerReconsidered,
         off,
         off,
         board(kInactive, kOff),
         {kDisarm, kOn}},
        {"reconsidered, trigger off, mute",
         C::TriggerReconsidered,
         offMuting,
         offMuting,
         board(kActive, kPowered),
         {kDisarm, arm(900), mute(false)}},
        {"reconsidered, trigger off, a signal",
         C::TriggerReconsidered,
         off,
         off,
         board(kInactive, kPowered, kSignal),
         {kDisarm}},
        {"reconsidered, network, inactive, unit off",
         C::TriggerReconsidered,
         net,
         net,
         board(kInactive, kOff),
         {kDisarm, kOn}},
        {"reconsidered, network, active",
         C::TriggerReconsidered,
         net,
         net,
         board(kActive, kPowered),
         {kDisarm, kNet}},
        {"reconsidered, low power, active",
         C::TriggerReconsidered,
         eco,
         eco,
         board(kActive, kPowered),
         {kDisarm, kEco}},
        {"reconsidered, network, active, unit off",
         C::TriggerReconsidered,
         net,
         net,
         board(kActive, kOff),
         {kDisarm}},
        // Any text but "off" is the trigger on.
        {"reconsidered, trigger not a word, mute",
         C::TriggerReconsidered,
         muting,
         trigger("maybe", "mute"),
         board(kActive, kPowered),
         {kDisarm, mute(true)}},

        {"edge, trigger off", C::TriggerEdge, off, off, board(kActive, kPowered), {}},
        {"edge, mute, released",
         C::TriggerEdge,
         muting,
         muting,
         board(kInactive, kPowered),
         {mute(false)}},
        {"edge, network, active", C::TriggerEdge, net, net, board(kActive, kPowered), {kNet}},
        {"edge, low power, active", C::TriggerEdge, eco, eco, board(kActive, kPowered), {kEco}},
        {"edge, low power, released", C::TriggerEdge, eco, eco, board(kInactive, kOff), {kOn}},

        {"signal, the trigger holds standby",
         C::SignalReport,
         net,
         net,
         board(kActive, kOff, kSignal, true),
         {}},
        {"signal, unit off, signal sense",
         C::SignalReport,
         off,
         off,
         board(kInactive, kOff, kSignal, true),
         {kOn, kDisarm}},
        {"signal, unit off, no signal sense",
         C::SignalReport,
         off,
         with(off, &Stored::signalSense, "disabled"),
         board(kInactive, kOff, kSignal, true),
         {kDisarm}},
        {"no signal, powered", C::SignalReport, off, off, board(kInactive, kPowered), {arm(900)}},
        {"no signal, auto standby not a word",
         C::SignalReport,
         off,
         with(off, &Stored::autoStandby, "yes"),
         board(kInactive, kPowered),
         {arm(900)}},
        {"no signal, auto standby disabled",
         C::SignalReport,
         off,
         with(off, &Stored::autoStandby, "disabled"),
         board(kInactive, kPowered),
         {}},
        {"no signal, unit off", C::SignalReport, off, off, board(kInactive, kOff), {}},

        {"expired, network standby",
         C::CountdownExpired,
         off,
         off,
         board(kInactive, kPowered),
         {kNet}},
        {"expired, low power standby",
         C::CountdownExpired,
         off,
         with(with(off, &Stored::networkStandby, "disabled"), &Stored::lowPowerStandby, "enabled"),
         board(kInactive, kPowered),
         {kEco}},
        {"expired, neither standby",
         C::CountdownExpired,
         off,
         with(off, &Stored::networkStandby, "disabled"),
         board(kInactive, kPowered),
         {}},
        {"expired, a signal",
         C::CountdownExpired,
         off,
         off,
         board(kInactive, kPowered, kSignal, true),
         {}},
        {"expired, auto standby disabled",
         C::CountdownExpired,
         off,
         with(off, &Stored::autoStandby, "disabled"),
         board(kInactive, kPowered),
         {}},

        {"startup", C::Startup, off, off, board(kActive, kOff), {kPowerOnNow}},
        {"startup, network trigger active", C::Startup, net, net, board(kActive, kOff), {}},
        {"startup, low power trigger active", C::Startup, eco, eco, board(kActive, kOff), {kEco}},
        {"startup, low power trigger inactive",
         C::Startup,
         eco,
         eco,
         board(kInactive, kOff),
         {kPowerOnNow}},

        {"powered on, no signal", C::PoweredOn, off, off, board(kInactive, kPowered), {arm(900)}},
        // A time that is no number counts as a new device's 15 minutes.
        {"powered on, time not a number",
         C::PoweredOn,
         off,
         with(off, &Stored::minutes, "soon"),
         board(kInactive, kPowered),
         {arm(900)}},
        {"powered on, a signal", C::PoweredOn, off, off, board(kInactive, kPowered, kSignal), {}},
    };
    for (const Case& c : cases) {
        // Both states and the board go in as arguments and a list comes back, so a row needs no
        // hub, database or clock.
        const std::vector<StandbyAction> actions =
            decideStandby(c.cause, c.before.state(), c.now.state(), c.inputs);
        // All rows fail on this same source line, so the row's text is what tells them apart.
        EXPECT_EQ(describe(c.actions), describe(actions)) << c.what;
    }
}

// An extra read would leave the actions unchanged, so the counter is the only evidence and the
// returned list is dropped.
TEST(StandbyDecision, TheSignalReportReadsTheTriggerOnlyWhileItIsOnForAStandby) {
    // The ducking process reports on every pass.
    const Board inputs = board(kInactive, kPowered);
    // The operation is still a standby here, so it is the trigger text alone that has to prevent
    // the read.
    const StandbyPolicyState off = trigger("off", kNetOp).state();
    // Powered and quiet, the pass for which the table above expects arm(900). The zero below
    // therefore comes from a report that does lead to an action.
    decideStandby(StandbyCause::SignalReport, off, off, inputs);
    EXPECT_EQ(0, inputs.triggerReads);
}

// Wake sources follow from the policy alone, while holding standby also needs the board. The two
// differ for the network operation: its trigger holds standby but is not a wake source.
TEST(StandbyDecision, WakeSourcesAndTheTriggerHoldingStandby) {
    struct Case {
        Stored stored;
        bool active;
        // Follows signal sense and nothing else: it is expected even with the trigger off or set
        // to mute.
        bool audio;
        // Needs the trigger on with the low power operation, active or not: the first two rows
        // differ in the input and expect the same wake sources.
        bool trigger;
        // Needs three things together: the trigger on, a standby as its operation and an active
        // input. An active trigger that mutes holds nothing.
        bool holds;
    };
    // In the last row signal sense is "yes" and gives no audio wake, so only "enabled" turns it
    // on. Auto standby is looser: there a report of no signal arms the countdown for "yes" too.
    const Case cases[] = {
        {trigger("on", kEcoOp), kActive, true, true, true},
        {trigger("on", kEcoOp), kInactive, true, true, false},
        {with(trigger("on", kNetOp), &Stored::signalSense, "disabled"), kActive, false, false,
         true},
        {trigger("on", "mute"), kActive, true, false, false},
        {trigger("off", kEcoOp), kActive, true, false, false},
        {with(trigger("on", kEcoOp), &Stored::signalSense, "yes"), kActive, false, true, true},
    };
    for (const Case& c : cases) {
        const StandbyPolicyState state = c.stored.state();
        const WakeSources wake = wakeSources(state);
        EXPECT_EQ(c.audio, wake.audio) << c.stored.trigger << " " << c.stored.operation;
        EXPECT_EQ(c.trigger, wake.trigger) << c.stored.trigger << " " << c.stored.operation;
        // Power is fixed at off; the rows vary only the trigger input.
        EXPECT_EQ(c.holds, triggerHoldsStandby(state, board(c.active, kOff)))
            << c.stored.trigger << " " << c.stored.operation;
    }
}

}  // namespace standbydecisiontest
