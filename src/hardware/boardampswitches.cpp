/*
 * Passes each call straight to the HardwareControl2D singleton, argument and result unchanged; the
 * adapter holds no state, so every instance acts on the same board.
 */
#include "hardware/boardampswitches.h"

#include "hardware/hardwarecontrol2d.h"

void BoardAmpSwitches::setAmpMute(int mute) {
    HardwareControl2D::getInstance().setAmpMute(mute);
}

void BoardAmpSwitches::setAmpOutputMute(int mute) {
    HardwareControl2D::getInstance().setAmpOutputMute(mute);
}

void BoardAmpSwitches::muteoutput(int mute) {
    HardwareControl2D::getInstance().muteoutput(mute);
}

bool BoardAmpSwitches::GetVolcConnected() {
    return HardwareControl2D::getInstance().GetVolcConnected();
}
