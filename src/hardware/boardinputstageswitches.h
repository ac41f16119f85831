#pragma once

#include "control/inputstageswitches.h"

// The input stage's phantom power and clip detection on the board: HardwareControl2D's phantom
// lines and the monitoring loop's clip handling.
class BoardInputStageSwitches : public InputStageSwitches {
public:
    void SetAmpPhantomPower(int input, int on) override;
    int GetAmpPhantomPower() override;
    void SetClipDetectEnable(bool on) override;
    void clearClipChannel(unsigned input) override;
};
