#pragma once

#include "control/powermanager.h"

// The hub's power manager on the board: HardwareControl2D's flags and power sequences.
class BoardPowerManager : public PowerManager {
public:
    bool IsPowerOn() override;
    bool IsPowerOnRunning() override;
    bool IsAmpProtected() override;
    int device_poweron() override;
    int device_poweroff() override;
    void SetSleepInProgress(bool on) override;
};
