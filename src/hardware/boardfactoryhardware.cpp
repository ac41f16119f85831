#include "hardware/boardfactoryhardware.h"

#include "control/systemcontrol.h"
#include "hardware/audio/outputhandle_2d.h"
#include "hardware/hardwarecontrol2d.h"
#include "hardware/leds/currentled.h"

namespace {

HardwareControl2D& power() {
    return HardwareControl2D::getInstance();
}

}  // namespace

void BoardFactoryHardware::SetInputDetectThresholds(int count, int sample) {
    power().mDetectCountThreshold = count;
    power().mDetectSampleThreshold = sample;
}

void BoardFactoryHardware::SetFtmMode(int mode) {
    power().mFtmMode = mode;
}

void BoardFactoryHardware::forceDeepSleep() {
    power().forceDeepSleep();
}

void BoardFactoryHardware::device_powersleep() {
    power().device_powersleep();
}

void BoardFactoryHardware::SetAmpProtected(int flag) {
    power().SetAmpProtected(flag);
}

void BoardFactoryHardware::ClearAmpProtect() {
    power().ClearAmpProtect();
}

void BoardFactoryHardware::TestStatusLeds() {
    CurrentLed::getInstance().TestStatusLeds();
}

void BoardFactoryHardware::TestAllLeds() {
    CurrentLed::getInstance().TestAllLeds();
}

void BoardFactoryHardware::TestLevelBar() {
    CurrentLed::getInstance().TestLevelBar();
}

void BoardFactoryHardware::SetAllLeds(int on) {
    CurrentLed::getInstance().SetAllLeds(on);
}

void BoardFactoryHardware::SineWaveSwitch(int channel, int on, int tone) {
    if (auto* dsp = dynamic_cast<OutputHandle_2D*>(SystemControl::getInstance().outputHandle.get()))
        dsp->SineWaveSwitch(channel, on, tone);
}
