/*
 * Splits the factory tests' calls three ways: detection, sleep and protection go to
 * HardwareControl2D, the light tests to CurrentLed, and the tone and signal tests to the DSP
 * handle that BoardAudioChain made last. The first two are singletons, but the DSP handle may not
 * exist, so its two calls check for null.
 */
#include "hardware/boardfactoryhardware.h"

#include "hardware/audio/outputhandle_2d.h"
#include "hardware/boardaudiochain.h"
#include "hardware/hardwarecontrol2d.h"
#include "hardware/leds/currentled.h"

// Both thresholds are stored as given, with no range check here.
void BoardFactoryHardware::SetInputDetectThresholds(int count, int sample) {
    HardwareControl2D::getInstance().mDetectCountThreshold = count;
    HardwareControl2D::getInstance().mDetectSampleThreshold = sample;
}

void BoardFactoryHardware::SetFtmMode(int mode) {
    HardwareControl2D::getInstance().mFtmMode = mode;
}

void BoardFactoryHardware::forceDeepSleep() {
    HardwareControl2D::getInstance().forceDeepSleep();
}

void BoardFactoryHardware::device_powersleep() {
    HardwareControl2D::getInstance().device_powersleep();
}

void BoardFactoryHardware::SetAmpProtected(int flag) {
    HardwareControl2D::getInstance().SetAmpProtected(flag);
}

void BoardFactoryHardware::ClearAmpProtect() {
    HardwareControl2D::getInstance().ClearAmpProtect();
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

// With no output handle alive the request is dropped and the caller gets no sign of it.
void BoardFactoryHardware::SineWaveSwitch(int channel, int on, int tone) {
    if (OutputHandle_2D* dsp = BoardAudioChain::dsp())
        dsp->SineWaveSwitch(channel, on, tone);
}

int BoardFactoryHardware::IsSignalAbove(int input, int threshold) {
    // Loaded once, so the null check and the call use the same pointer even if the slot changes in
    // between.
    OutputHandle_2D* dsp = BoardAudioChain::dsp();
    return dsp ? dsp->IsSignalAbove(input, threshold) : 0;
}
