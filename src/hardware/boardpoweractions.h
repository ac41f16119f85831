#pragma once

#include "control/poweractions.h"

// The standby and trigger policy's actions on the board: HardwareControl2D's power-on, the
// trigger's device mute and the auto-standby countdown.
class BoardPowerActions : public PowerActions {
public:
    void powerOnNow() override;
    void deviceMute(bool mute) override;
    void armCountdown(int seconds) override;
    void disarmCountdown() override;
};
