/*
 * Serves seven hub interfaces from one stateless object: power, policy and switch calls go to
 * HardwareControl2D, power requests to PowerOnOffEventHandler, LED calls to CurrentLed. Power can
 * be changed in two ways: device_poweron() and device_poweroff() call the sequence directly and
 * return its result, while sendEvent() hands over a state and returns nothing. The handles made
 * here are not entered in BoardAudioChain's slots, so dsp() and inputStage() do not see them.
 */
#include "hardware/boardhubhardware.h"

#include "hardware/adc/adchandle2d.h"
#include "hardware/audio/inputhandle_2d.h"
#include "hardware/audio/outputhandle_2d.h"
#include "hardware/boardduckingenvironment.h"
#include "hardware/eventprocess.h"
#include "hardware/hardwarecontrol2d.h"
#include "hardware/leds/currentled.h"
#include "hardware/powerhandle.h"

namespace {

// Asked for at each call instead of being kept, so constructing the adapter does not touch the
// singleton.
HardwareControl2D& power() {
    return HardwareControl2D::getInstance();
}

}  // namespace

bool BoardHubHardware::IsPowerOn() {
    return power().IsPowerOn();
}

bool BoardHubHardware::IsPowerOnRunning() {
    return power().mPowerOnRunning;
}

bool BoardHubHardware::IsAmpProtected() {
    return power().mAmpProtected;
}

int BoardHubHardware::device_poweron() {
    return power().device_poweron();
}

int BoardHubHardware::device_poweroff() {
    return power().device_poweroff();
}

// Passes no duration, unlike BoardPowerActions::armCountdown(), which gives the seconds; the
// length is left to HardwareControl2D.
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

void BoardHubHardware::SetClipDetectEnable(bool on) {
    power().mClipDetectEnable = on;
}

// The event process is reached through a pointer that is not checked here, so it must be set
// before the first call.
void BoardHubHardware::clearClipChannel(unsigned input) {
    power().mEventProcess->clearClipChannel(input);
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

void BoardHubHardware::SetSleepInProgress(bool on) {
    power().SetSleepInProgress(on);
}

void BoardHubHardware::sendEvent(int state) {
    PowerOnOffEventHandler::getInstance().sendEvent(state);
}

void BoardHubHardware::SetLedState(int slot, int value) {
    CurrentLed::getInstance().SetLedState(slot, value);
}

// Carries no values; it only tells CurrentLed that its blink inputs have changed.
void BoardHubHardware::PanelBlinkChanged() {
    CurrentLed::getInstance().BlinkInputsChanged();
}

// Each call makes a new handle that belongs to the caller; no reference to it is kept here.
std::unique_ptr<OutputHandle> BoardHubHardware::CreateOutputHandle() {
    return std::make_unique<OutputHandle_2D>();
}

std::unique_ptr<HARDWARE_INPUT_OPT> BoardHubHardware::CreateInputHandle() {
    return std::make_unique<InputHandle_2D>();
}

std::unique_ptr<AdcReadings> BoardHubHardware::CreateAdcReadings() {
    return std::make_unique<ADCHandle2d>();
}

std::unique_ptr<DuckingEnvironment> BoardHubHardware::CreateDuckingEnvironment() {
    return std::make_unique<BoardDuckingEnvironment>();
}
