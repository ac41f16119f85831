#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/settingrecords.h"
#include "foundation/settingwords.h"

// The standby and trigger policy: what the unit does, for a cause, from the stored policy and
// the board's inputs. Pure apart from its log lines; its caller runs the actions.

// The stored words the policy reads. An empty optional is a text outside the word's table (a
// restored file may hold any): a test for one word then fails, a test against one word passes,
// as the stored texts were compared.

struct StandbyPolicyState {
    std::optional<OnOff> trigger;
    std::optional<TriggerOperation> operation;
    std::optional<Switch> autoStandby;
    std::optional<Switch> networkStandby;
    std::optional<Switch> lowPowerStandby;
    std::optional<Switch> signalSense;
    // autostandby_time as stored: minutes.
    std::string countdownMinutes;

    static StandbyPolicyState of(const SystemSetting& system, const StandbySetting& standby);
    // The fields of one record (each read under its own lock).
    void take(const SystemSetting& system);
    void take(const StandbySetting& standby);
};

// The board as the policy sees it. Each reading is taken once, when a decision first needs it:
// the ducking process reports the signal every pass, and most passes need no reading.
class BoardInputs {
public:
    virtual ~BoardInputs() = default;
    // The trigger input's level read against its contact type.
    virtual bool triggerActive() const = 0;
    virtual bool powered() const = 0;
    // None of the input-detect keys shows a signal.
    virtual bool noInputSignal() const = 0;
    // The last signal report of the ducking process.
    virtual bool signalPresent() const = 0;
};

enum class StandbyCause : uint8_t {
    // A setter stored the field.
    TriggerOperationStored,
    TriggerStored,
    NetworkStandbyStored,
    LowPowerStandbyStored,
    // autostandby or its time, or a standby time while its standby is enabled.
    CountdownFieldStored,
    // The trigger's effect applied anew: after a contact-type change, and at a power-on while
    // the trigger mutes.
    TriggerReconsidered,
    // The board reports: the trigger input changed, the signal report, the countdown expired,
    // the program started, a power-on ended.
    TriggerEdge,
    SignalReport,
    CountdownExpired,
    Startup,
    PoweredOn,
};

struct StandbyAction {
    enum class Kind : uint8_t {
        // A power request (control/powerrequest.h) posted to the power manager.
        Request,
        // A power-on on the calling thread.
        PowerOnNow,
        // The trigger's whole-device mute.
        DeviceMute,
        ArmCountdown,
        DisarmCountdown,
    };
    Kind kind;
    int request = 0;
    bool mute = false;
    int seconds = 0;

    bool operator==(const StandbyAction& other) const {
        return kind == other.kind && request == other.request && mute == other.mute &&
               seconds == other.seconds;
    }
};

// `before` is the policy before the change (the trigger operation's store reads its old
// operation); for the board's reports it is `now`.
std::vector<StandbyAction> decideStandby(StandbyCause cause, const StandbyPolicyState& before,
                                         const StandbyPolicyState& now, const BoardInputs& board);

// The trigger is on for a standby and its input is active: nothing else powers the unit.
bool triggerHoldsStandby(const StandbyPolicyState& state, const BoardInputs& board);

// What may wake a unit in low-power standby: the audio detectors while signal sense is on, the
// trigger while it is on for low-power standby.
struct WakeSources {
    bool audio;
    bool trigger;
};
WakeSources wakeSources(const StandbyPolicyState& state);
