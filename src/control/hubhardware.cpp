/*
 * Forwards the hub's calls to the board's singletons: the power manager for power, mute and
 * phantom power, the event handler for power requests, the LED object for the panel and the Dante
 * object for the network card. It keeps no state and adds no locking, so what a call guarantees
 * about threads is up to the object that receives it.
 */
#include "control/hubhardware.h"

#include "dante/dantehandle.h"
#include "hardware/hardwarecontrol2d.h"
#include "hardware/leds/currentled.h"
#include "hardware/powerhandle.h"

namespace {

// Looked up on each call, so no reference to the power manager is kept here.
HardwareControl2D& power() {
    return HardwareControl2D::getInstance();
}

}  // namespace

bool BoardHubHardware::IsPowerOn() {
    return power().IsPowerOn();
}

bool BoardHubHardware::IsPowerOnRunning() {
    // Read straight from the power manager's member, as is the amplifier protection flag below;
    // there is no getter in between.
    return power().mPowerOnRunning;
}

bool BoardHubHardware::IsAmpProtected() {
    return power().mAmpProtected;
}

// The result is handed back unchanged, and the caller waits until the sequence returns. sendEvent
// is the way to ask for a power change without running it here.
int BoardHubHardware::device_poweron() {
    return power().device_poweron();
}

int BoardHubHardware::device_poweroff() {
    return power().device_poweroff();
}

void BoardHubHardware::StartAutoStandbyTimer() {
    power().StartAutoStandbyTimer();
}

void BoardHubHardware::StopAutoStandbyTimer() {
    power().StopAutoStandbyTimer();
}

void BoardHubHardware::configChanged(int kind, const std::string& value) {
    power().configChanged(kind, value);
}

void BoardHubHardware::SetDeviceMuteStatus(int status) {
    power().SetDeviceMuteStatus(status);
}

void BoardHubHardware::setAmpMute(int mute) {
    power().setAmpMute(mute);
}

void BoardHubHardware::setAmpOutputMute(int mute) {
    power().setAmpOutputMute(mute);
}

void BoardHubHardware::muteoutput(int mute) {
    power().muteoutput(mute);
}

void BoardHubHardware::SetAmpPhantomPower(int input, int on) {
    power().SetAmpPhantomPower(input, on);
}

int BoardHubHardware::GetAmpPhantomPower() {
    return power().GetAmpPhantomPower();
}

bool BoardHubHardware::GetVolcConnected() {
    return power().GetVolcConnected();
}

// The flag has another name in the power manager: mSleepEntered is what a firmware update sets
// through this call.
void BoardHubHardware::SetSleepInProgress(bool on) {
    power().mSleepEntered = on;
}

void BoardHubHardware::sendEvent(int state) {
    PowerOnOffEventHandler::getInstance().sendEvent(state);
}

void BoardHubHardware::SetLedState(int slot, int value) {
    CurrentLed::getInstance().SetLedState(slot, value);
}

void BoardHubHardware::Dante_Plugged(int on) {
    DanteHandle::getInstance().Dante_Plugged(on);
}

bool BoardHubHardware::IsCardInserted() {
    return DanteHandle::getInstance().IsCardInserted();
}

void BoardHubHardware::StartDanteLink() {
    DanteHandle::getInstance().start();
}
