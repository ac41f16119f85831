#pragma once

#include <string>

// The power manager's standby and trigger policy as the hub's setters tell it of changes. Any
// thread may call it.
class PowerPolicy {
public:
    virtual ~PowerPolicy() = default;

    // Arms the auto-standby countdown with the hub's autostandby_time, unless auto standby is
    // disabled; arming again keeps the count.
    virtual void StartAutoStandbyTimer() = 0;
    // Disarms the countdown and clears its count.
    virtual void StopAutoStandbyTimer() = 0;
    // A policy change (control/policychange.h); the text is only logged.
    virtual void configChanged(int kind, const std::string& value) = 0;
    // The trigger's whole-device mute (1) or unmute (0).
    virtual void SetDeviceMuteStatus(int status) = 0;
};
