/*
 * Sends phantom power through HardwareControl2D's methods, but switches clip detection by writing
 * its flag and clears a clipped channel through its event process.
 */
#include "hardware/boardinputstageswitches.h"

#include "hardware/eventprocess.h"
#include "hardware/hardwarecontrol2d.h"

void BoardInputStageSwitches::SetAmpPhantomPower(int input, int on) {
    HardwareControl2D::getInstance().SetAmpPhantomPower(input, on);
}

int BoardInputStageSwitches::GetAmpPhantomPower() {
    return HardwareControl2D::getInstance().GetAmpPhantomPower();
}

void BoardInputStageSwitches::SetClipDetectEnable(bool on) {
    HardwareControl2D::getInstance().mClipDetectEnable = on;
}

// Needs mEventProcess to be set already; the pointer is not checked here.
void BoardInputStageSwitches::clearClipChannel(unsigned input) {
    HardwareControl2D::getInstance().mEventProcess->clearClipChannel(input);
}
