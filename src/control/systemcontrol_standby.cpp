/*
 * Turns events into standby and trigger actions. Each entry point passes its cause to
 * decideAndRun, which hands decideStandby that cause, the policy state and lazily read board
 * inputs, then carries out the returned actions in order. The policy state is a cached copy that
 * heldStandbyState brings up to date from the system and standby records. The two wake queries
 * read the same state but run no action.
 */
#include "control/systemcontrol.h"

#include <optional>

#include "foundation/tools.h"

// The standby and trigger policy's decisions, run: the setters' (reachPolicy), the trigger's
// reconsideration, and the power manager's reports.

namespace {

// The board's inputs as the hub reads them, each once and only when a decision asks.
class HubBoardInputs : public BoardInputs {
public:
    HubBoardInputs(SystemControl& hub, bool signalPresent)
        : hub_(hub), signalPresent_(signalPresent) {}

    bool triggerActive() const override {
        return once(triggerActive_, [this] { return hub_.TriggerInputActive() != 0; });
    }
    bool powered() const override {
        return once(powered_, [this] { return hub_.faces().standby.IsPowerOn(); });
    }
    bool noInputSignal() const override {
        return once(noInputSignal_, [] { return Tools::ReadInputDetectKeys() < 1; });
    }
    bool signalPresent() const override { return signalPresent_; }

private:
    // An empty optional means not read yet, which differs from a reading of false, so a false
    // answer is kept too and the hardware is not asked again.
    template <class Read>
    static bool once(std::optional<bool>& held, Read read) {
        if (!held)
            held = read();
        return *held;
    }

    SystemControl& hub_;
    const bool signalPresent_;
    // Mutable because the const getters fill them on first use.
    mutable std::optional<bool> triggerActive_;
    mutable std::optional<bool> powered_;
    mutable std::optional<bool> noInputSignal_;
};

}  // namespace

// Returns a copy, so the caller decides on a state that later setting changes cannot alter while
// the actions run without this mutex.
StandbyPolicyState SystemControl::heldStandbyState() {
    std::lock_guard<std::mutex> lock(heldStandby.mutex);
    StandbyPolicyState& state = heldStandby.state;
    // Each record has its own seen marker, so a change in one does not depend on the other.
    systemSettings.record().readIfChanged(
        heldStandby.systemSeen, [&state](const SystemSetting& system) { state.take(system); });
    standbyPolicy.standby().readIfChanged(
        heldStandby.standbySeen, [&state](const StandbySetting& standby) { state.take(standby); });
    return state;
}

void SystemControl::decideAndRun(StandbyCause cause, const StandbyPolicyState& before,
                                 const StandbyPolicyState& now, bool signalPresent) {
    // Built anew for each decision, so readings are shared within one decision but never carried
    // over to the next.
    const HubBoardInputs board(*this, signalPresent);
    for (const StandbyAction& action : decideStandby(cause, before, now, board)) {
        // Requests go out through sendEvent even with no power actions linked; the other kinds are
        // skipped then.
        PowerActions* power = links.powerActions;
        if (action.kind == StandbyAction::Kind::Request)
            sendEvent(action.request);
        else if (!power)
            continue;
        else if (action.kind == StandbyAction::Kind::PowerOnNow)
            power->powerOnNow();
        else if (action.kind == StandbyAction::Kind::DeviceMute)
            power->deviceMute(action.mute);
        else if (action.kind == StandbyAction::Kind::ArmCountdown)
            power->armCountdown(action.seconds);
        else
            power->disarmCountdown();
    }
}

// Passes one state as both before and now, because here an event happened and no setting changed.
void SystemControl::decideAndRun(StandbyCause cause, bool signalPresent) {
    const StandbyPolicyState state = heldStandbyState();
    decideAndRun(cause, state, state, signalPresent);
}

void SystemControl::ReconsiderTrigger() {
    decideAndRun(StandbyCause::TriggerReconsidered);
}

void SystemControl::TriggerEdge() {
    decideAndRun(StandbyCause::TriggerEdge);
}

void SystemControl::SignalReport(bool present) {
    decideAndRun(StandbyCause::SignalReport, present);
}

void SystemControl::CountdownExpired(bool signalPresent) {
    decideAndRun(StandbyCause::CountdownExpired, signalPresent);
}

void SystemControl::Startup() {
    decideAndRun(StandbyCause::Startup);
}

void SystemControl::PoweredOn() {
    decideAndRun(StandbyCause::PoweredOn);
}

WakeSources SystemControl::WakeSourcesWanted() {
    return wakeSources(heldStandbyState());
}

// The trigger input is read only when the policy counts the trigger as a wake source; otherwise
// the answer is false without touching the input.
bool SystemControl::LowPowerTriggerHolds() {
    const StandbyPolicyState state = heldStandbyState();
    return wakeSources(state).trigger && TriggerInputActive() != 0;
}
