#pragma once

#include "control/ampswitches.h"

// The amplifier's mute lines and the VolC accessory's presence on the board, as
// HardwareControl2D keeps them.
class BoardAmpSwitches : public AmpSwitches {
public:
    void setAmpMute(int mute) override;
    void setAmpOutputMute(int mute) override;
    void muteoutput(int mute) override;
    bool GetVolcConnected() override;
};
