/*
 * Decides what the unit does when its standby settings, trigger input or audio signal change. Both
 * stored rows are first reduced to a StandbyPolicyState, where a text that is no known word
 * becomes an empty value equal to none. decideStandby then runs the branch for the cause, which
 * weighs that state against the board's inputs and appends to an Actions list. Nothing is carried
 * out here: the list goes back to the caller, and its order counts, since a disarm ahead of an arm
 * is what restarts the countdown.
 */
#include "control/standbydecision.h"

#include <utility>

#include "control/powerrequest.h"
#include "control/settingtext.h"
#include "foundation/logging.h"
#include "foundation/settingtables.h"
#include "foundation/settingwords.h"
#include "foundation/textnumber.h"

namespace {

constexpr int kSecondsPerMinute = 60;

// autostandby_time in seconds; a time that is no number counts as a new device's (logged).
int countdownSeconds(const std::string& minutesText) {
    float fallback = 0;
    parseDecimal(recordTable<SystemSetting>().defaultRecord(0).autostandby_time, fallback);
    StoredNumbers numbers;
    const float minutes = numbers.decimal(minutesText, fallback, "autostandby_time");
    if (!numbers.ok())
        LOG_ERROR("auto standby: not a number: %s", numbers.errors().c_str());
    // Fractions of a minute count and those of a second are cut: "2.5" gives 150, "0.01" gives 0.
    return static_cast<int>(minutes * kSecondsPerMinute);
}

bool standbyOperation(const StandbyPolicyState& state) {
    return state.operation == TriggerOperation::NetworkStandby ||
           state.operation == TriggerOperation::LowPowerStandby;
}

// The actions of one decision, in the order they run.
class Actions {
public:
    Actions(const StandbyPolicyState& state, const BoardInputs& board)
        : state_(state), board_(board) {}

    void request(int state) { add({StandbyAction::Kind::Request, state}); }
    void powerOnNow() { add({StandbyAction::Kind::PowerOnNow}); }
    void deviceMute(bool mute) { add({StandbyAction::Kind::DeviceMute, 0, mute}); }
    void disarm() { add({StandbyAction::Kind::DisarmCountdown}); }
    // The countdown runs only while auto standby is not disabled and the unit is on: armed
    // while off, it would put a unit in network standby into low-power standby.
    void arm() {
        // An unreadable auto standby word is not Disabled and still arms.
        if (state_.autoStandby != Switch::Disabled && board_.powered())
            add({StandbyAction::Kind::ArmCountdown, 0, false,
                 countdownSeconds(state_.countdownMinutes)});
    }
    // Disarmed and armed: the count starts again.
    void rearm() {
        // Arming alone would keep the running count. When arm's conditions fail, the countdown
        // just stays disarmed.
        disarm();
        arm();
    }
    std::vector<StandbyAction> take() { return std::move(actions_); }

private:
    void add(StandbyAction action) { actions_.push_back(action); }

    const StandbyPolicyState& state_;
    const BoardInputs& board_;
    std::vector<StandbyAction> actions_;
};

// The trigger on, its input active and the unit on: the standby of its operation.
void triggeredStandby(Actions& act, const StandbyPolicyState& now) {
    // Mute is left to the callers, which know whether to set or release it.
    if (now.operation == TriggerOperation::NetworkStandby) {
        LOG_INFO(
            "trigger is set to enable and triggered, and operation is network standby, will "
            "poweroff");
        act.request(PowerRequest::kNetworkStandby);
    } else if (now.operation == TriggerOperation::LowPowerStandby) {
        LOG_INFO(
            "trigger is set to enable and triggered, and operation is lowpower standby, will "
            "powersleep");
        act.request(PowerRequest::kLowPowerStandby);
    }
}

void triggerOperationStored(Actions& act, const StandbyPolicyState& before,
                            const StandbyPolicyState& now, const BoardInputs& board) {
    // Restarts the count even with the trigger's input inactive, as low-power standby comes with a
    // countdown of its own time.
    if (now.operation == TriggerOperation::LowPowerStandby)
        act.rearm();
    // The trigger itself need not be on: an active input acts on the new operation at once.
    if (!board.triggerActive())
        return;
    // The old operation's mute is released before the new one acts: Mute to NetworkStandby gives
    // an unmute, then request 0.
    if (before.operation == TriggerOperation::Mute)
        act.deviceMute(false);
    if (now.operation == TriggerOperation::NetworkStandby) {
        act.request(PowerRequest::kNetworkStandby);
    } else if (now.operation == TriggerOperation::LowPowerStandby) {
        act.request(PowerRequest::kLowPowerStandby);
    } else {
        // Mute, or an unreadable operation: the unit is brought out of standby and then silenced.
        act.request(PowerRequest::kPowerOn);
        act.deviceMute(true);
    }
}

void triggerStored(Actions& act, const StandbyPolicyState& now, const BoardInputs& board) {
    // A trigger text that is neither word leads to no action here, unlike in triggerReconsidered.
    if (now.trigger == OnOff::On) {
        if (now.operation == TriggerOperation::LowPowerStandby)
            act.rearm();
        // Read once, so that both branches below judge the same moment.
        const bool active = board.triggerActive();
        if (active && board.powered()) {
            triggeredStandby(act, now);
            if (now.operation == TriggerOperation::Mute)
                act.deviceMute(true);
        }
        if (!active && now.operation == TriggerOperation::NetworkStandby) {
            // Also while powered: the power-on then finds the unit on and does nothing.
            LOG_INFO(
                "trigger is set to enable and not triggered, and operation is network standby, "
                "will poweron");
            act.request(PowerRequest::kPowerOn);
        }
    } else if (now.trigger == OnOff::Off) {
        // The countdown ends with the trigger unless network standby keeps it.
        if (now.networkStandby == Switch::Disabled)
            act.disarm();
        if (now.operation == TriggerOperation::NetworkStandby && !board.powered()) {
            LOG_INFO(
                "trigger is set to disabled, and operation is network or lowpower standby, will "
                "poweron");
            act.request(PowerRequest::kPowerOn);
        } else if (now.operation == TriggerOperation::Mute) {
            act.deviceMute(false);
        }
    }
}

void networkStandbyStored(Actions& act, const StandbyPolicyState& now) {
    // Arming keeps a running count, so the countdown is dropped first for the new time to count
    // from zero.
    act.disarm();
    if (now.networkStandby == Switch::Enabled)
        act.arm();
    else
        act.request(PowerRequest::kPowerOn);
}

void lowPowerStandbyStored(Actions& act, const StandbyPolicyState& now, const BoardInputs& board) {
    if (now.lowPowerStandby != Switch::Enabled)
        return;
    const bool active = board.triggerActive();
    const bool powered = board.powered();
    // Four cases: input inactive and unit on restarts the count; inactive and off powers on;
    // active and on goes into standby at once; active and off needs nothing, as the unit is
    // already down.
    if (!active && powered) {
        LOG_DEBUG("start sleep");
        act.rearm();
    } else if (!active) {
        LOG_INFO("trigger is set to enable and no triggered, will poweron");
        act.request(PowerRequest::kPowerOn);
    } else if (powered) {
        act.request(PowerRequest::kLowPowerStandby);
    }
}

void countdownFieldStored(Actions& act, const StandbyPolicyState& now, const BoardInputs& board) {
    act.disarm();
    // Stricter than arm: auto standby must read Enabled, and the text "0" means no countdown.
    if (now.autoStandby == Switch::Enabled && now.countdownMinutes != "0" && board.noInputSignal())
        act.arm();
}

void triggerReconsidered(Actions& act, const StandbyPolicyState& now, const BoardInputs& board) {
    // The count goes in every case and comes back below only with the trigger off and no input
    // signal.
    act.disarm();
    if (now.trigger == OnOff::Off) {
        if (board.noInputSignal())
            act.arm();
        // The trigger no longer holds the unit down, so a unit that is off is powered on for
        // either standby operation.
        if (standbyOperation(now) && !board.powered()) {
            LOG_INFO(
                "trigger is set to disabled, and operation is network or lowpower standby, will "
                "poweron");
            act.request(PowerRequest::kPowerOn);
        } else if (now.operation == TriggerOperation::Mute) {
            LOG_INFO("trigger is set to disabled, and operation is mute, will unmute");
            act.deviceMute(false);
        }
        return;
    }
    // Any text but "off" is the trigger on.
    const bool active = board.triggerActive();
    if (standbyOperation(now)) {
        // Only a mismatch is acted on: a unit already in the state the input asks for gets no
        // request.
        if (!active && !board.powered()) {
            LOG_INFO("trigger is set to enable and no triggered, will poweron");
            act.request(PowerRequest::kPowerOn);
        } else if (active && board.powered()) {
            triggeredStandby(act, now);
        }
    } else if (now.operation == TriggerOperation::Mute) {
        // Follows the input both ways, so an inactive input also releases a mute.
        act.deviceMute(active);
    }
}

void triggerEdge(Actions& act, const StandbyPolicyState& now, const BoardInputs& board) {
    if (now.trigger != OnOff::On)
        return;
    const bool active = board.triggerActive();
    if (now.operation == TriggerOperation::Mute) {
        act.deviceMute(active);
    } else if (active && now.operation == TriggerOperation::NetworkStandby) {
        LOG_DEBUG("sendEvent 0");
        act.request(PowerRequest::kNetworkStandby);
    } else if (active && now.operation == TriggerOperation::LowPowerStandby) {
        LOG_DEBUG("sendEvent 2");
        act.request(PowerRequest::kLowPowerStandby);
    } else if (!active && standbyOperation(now)) {
        // The input going inactive ends either standby; no power reading is taken, so a unit
        // already on gets the request too.
        act.request(PowerRequest::kPowerOn);
    }
}

void signalReport(Actions& act, const StandbyPolicyState& now, const BoardInputs& board) {
    // An active standby trigger outranks the signal: otherwise a signal could wake the unit and
    // silence could start a countdown.
    if (triggerHoldsStandby(now, board))
        return;
    if (board.signalPresent()) {
        if (!board.powered() && now.signalSense == Switch::Enabled) {
            LOG_INFO("audio signal detect is enabled, will poweron");
            act.request(PowerRequest::kPowerOn);
        }
        act.disarm();
    } else if (board.powered()) {
        // Arming keeps the count, so repeated reports of silence do not put off the standby.
        act.arm();
    }
}

void countdownExpired(Actions& act, const StandbyPolicyState& now, const BoardInputs& board) {
    // Setting and signal are checked again, as either may have changed since the countdown was
    // armed.
    if (now.autoStandby == Switch::Disabled) {
        LOG_DEBUG("auto standby disabled");
        return;
    }
    if (board.signalPresent()) {
        LOG_DEBUG("inputstat == 1");
        return;
    }
    LOG_INFO("sleep time up");
    // Network standby wins when both modes read Enabled; with neither, nothing is requested.
    if (now.networkStandby == Switch::Enabled) {
        LOG_INFO("will to enter the network standby, sendEvent(0)");
        act.request(PowerRequest::kNetworkStandby);
    } else if (now.lowPowerStandby == Switch::Enabled) {
        LOG_INFO("will to enter the low power standby, sendEvent(2)");
        act.request(PowerRequest::kLowPowerStandby);
    }
}

void startup(Actions& act, const StandbyPolicyState& now, const BoardInputs& board) {
    // A trigger holding network standby leaves the unit as it is: no power-on and no request.
    if (!triggerHoldsStandby(now, board))
        act.powerOnNow();
    // For an active low-power trigger the condition above has just skipped the power-on, so this
    // request stands alone.
    if (wakeSources(now).trigger && board.triggerActive()) {
        LOG_INFO("low power standby is triggered, will powersleep");
        act.request(PowerRequest::kLowPowerStandby);
    }
}

}  // namespace

StandbyPolicyState StandbyPolicyState::of(const SystemSetting& system,
                                          const StandbySetting& standby) {
    StandbyPolicyState state;
    state.take(system);
    state.take(standby);
    return state;
}

// Refreshes the system row's half and leaves the standby half alone, so a caller may update
// either.
void StandbyPolicyState::take(const SystemSetting& system) {
    trigger = wordOf<OnOff>(system.trigger);
    operation = wordOf<TriggerOperation>(system.trigger_operation);
    autoStandby = wordOf<Switch>(system.autostandby);
    countdownMinutes = system.autostandby_time;
}

void StandbyPolicyState::take(const StandbySetting& standby) {
    networkStandby = wordOf<Switch>(standby.network_standby);
    lowPowerStandby = wordOf<Switch>(standby.low_power_standby);
    signalSense = wordOf<Switch>(standby.audio_signal_detect);
}

// Only TriggerOperationStored looks at before, to find a mute that has to be released.
std::vector<StandbyAction> decideStandby(StandbyCause cause, const StandbyPolicyState& before,
                                         const StandbyPolicyState& now, const BoardInputs& board) {
    Actions act(now, board);
    switch (cause) {
        case StandbyCause::TriggerOperationStored:
            triggerOperationStored(act, before, now, board);
            break;
        case StandbyCause::TriggerStored:
            triggerStored(act, now, board);
            break;
        case StandbyCause::NetworkStandbyStored:
            networkStandbyStored(act, now);
            break;
        case StandbyCause::LowPowerStandbyStored:
            lowPowerStandbyStored(act, now, board);
            break;
        case StandbyCause::CountdownFieldStored:
            countdownFieldStored(act, now, board);
            break;
        case StandbyCause::TriggerReconsidered:
            triggerReconsidered(act, now, board);
            break;
        case StandbyCause::TriggerEdge:
            triggerEdge(act, now, board);
            break;
        case StandbyCause::SignalReport:
            signalReport(act, now, board);
            break;
        case StandbyCause::CountdownExpired:
            countdownExpired(act, now, board);
            break;
        case StandbyCause::Startup:
            startup(act, now, board);
            break;
        case StandbyCause::PoweredOn:
            // arm tests the power again, so the unit must already read as on by now.
            if (board.noInputSignal())
                act.arm();
            break;
    }
    return act.take();
}

bool triggerHoldsStandby(const StandbyPolicyState& state, const BoardInputs& board) {
    // The input is read last, only when the settings could hold a standby; a muting trigger holds
    // none.
    return state.trigger == OnOff::On && standbyOperation(state) && board.triggerActive();
}

WakeSources wakeSources(const StandbyPolicyState& state) {
    // The trigger counts as a wake source only with low-power standby; with network standby it is
    // false.
    return WakeSources{
        state.signalSense == Switch::Enabled,
        state.trigger == OnOff::On && state.operation == TriggerOperation::LowPowerStandby};
}
