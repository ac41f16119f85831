#pragma once

#include <cstdint>

#include "control/standbydecision.h"

// What the power manager reports to the standby and trigger policy, and the policy's answers
// to its questions. The policy decides (control/standbydecision.h) and the power manager runs
// the decided actions (control/poweractions.h). Called on the power manager's threads.
class StandbyEvents {
public:
    virtual ~StandbyEvents() = default;

    // The trigger input changed level.
    virtual void TriggerEdge() = 0;
    // The ducking process's report of whether any input carries signal.
    virtual void SignalReport(bool present) = 0;
    // The auto-standby countdown ran out; `signalPresent` is the last signal report.
    virtual void CountdownExpired(bool signalPresent) = 0;
    // The program started: the unit comes on unless the trigger holds it in standby.
    virtual void Startup() = 0;
    // A power-on ended.
    virtual void PoweredOn() = 0;
    // What may wake the unit from low-power standby.
    virtual WakeSources WakeSourcesWanted() = 0;
    // The trigger is on for low-power standby and its input is active.
    virtual bool LowPowerTriggerHolds() = 0;
    // The level the DSP-only watch counts as signal: the linear (8.24) level of
    // audio_signal_detect_level.
    virtual int32_t GetSignalDetectThreshold() = 0;
};
