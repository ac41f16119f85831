#pragma once

#include "control/powerpolicy.h"

// The hub's standby and trigger policy changes on the board: HardwareControl2D's auto-standby
// countdown, policy changes and the trigger's device mute.
class BoardPowerPolicy : public PowerPolicy {
public:
    void StartAutoStandbyTimer() override;
    void StopAutoStandbyTimer() override;
    void configChanged(int kind, const std::string& value) override;
    void SetDeviceMuteStatus(int status) override;
};
