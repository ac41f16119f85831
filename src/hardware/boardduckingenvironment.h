#pragma once

#include "control/duckingenvironment.h"

// The ducking thread's view of the board: the power manager and the LEDs.
class BoardDuckingEnvironment : public DuckingEnvironment {
public:
    bool IsPowerOn() override;
    uint64_t PowerChanges() override;
    void WaitForPowerChange(uint64_t seen) override;
    int ClipBits() override;
    void CheckVolcStatus() override;
    void UpdateInputStat(int present) override;
    void SetLedState(int slot, int value) override;
};
