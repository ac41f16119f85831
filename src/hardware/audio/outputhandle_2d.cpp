/*
 * Passes sound settings on to the embedded DSP layer and starts or stops the audio chain. Where a
 * setting needs work first, it is done here: trims and base levels are added, volume steps are
 * looked up, and bad indexes are dropped before they reach an array. The trims and base levels are
 * the settings kept in this object, and they are only read when a gain or attenuator is next set.
 * Init must run before the DSP can hold what the setters send.
 */
#include "hardware/audio/outputhandle_2d.h"

#include <cmath>

#include "control/settingtext.h"
#include "control/volumetable.h"
#include "foundation/logging.h"
#include "foundation/textnumber.h"
#include "hardware/audio/cs42528.h"
#include "hardware/buses/i2cgate.h"
#include "hardware/constants.h"
#include "hardware/dsp/adsp.h"

namespace {

// Output group 0 is the amplifier pair, whose level is a volume step; groups 1 and 2 take dB.
constexpr int kStepGroup = 0;
constexpr int kGroups = 3;

bool validChannel(int channel) {
    return channel >= 0 && channel < OutputHandle_2D::kChannels;
}

}  // namespace

OutputHandle_2D::OutputHandle_2D() {
    dsp.resetLine.set_dsp_reset_gpio(kDspResetGpio);
}

void OutputHandle_2D::SetI2CEnable(bool enable) {
    iicReadWriteEnable.store(enable ? 1 : 0);
    // The DSP's supply changes with it.
    ADSP_ForgetPage();
}

int OutputHandle_2D::Init(int) {
    // The order matters: the program goes into a DSP that is out of reset, and the volume follows
    // the program because a fresh start would lose it. The codec starts last, when group 0 is
    // already at step 0.
    dsp.resetLine.dsp_ReleaseReset();
    dsp_Init();
    SetOutPutVolume(kStepGroup, 0, 0);
    CS42528::getInstance().init();
    return 0;
}

int OutputHandle_2D::CodecShutdown() {
    // The line goes low here, and the codec start in the next Init raises it again.
    CS42528::getInstance().setResetPin(0);
    return 0;
}

int OutputHandle_2D::SetInputGain(int input, float dB) {
    if (!validChannel(input))
        return 0;
    // The trim is read at each call. A gain of -10 dB with a trim of 4 sends -6.
    return dsp.SetInputGain(input, dB + inputTrim[input]);
}

int OutputHandle_2D::SetInputTrim(int input, float dB) {
    if (!validChannel(input))
        return 0;
    // Stored only: the DSP sees the new trim with the next SetInputGain. The 1 reports it stored,
    // while 0 means an index outside the array.
    inputTrim[input] = dB;
    return 1;
}

void OutputHandle_2D::SetInputMute(int input, int mute) {
    // The index is passed on as given; no array of this class is indexed with it.
    dsp.dsp_AudioInputMuteSet(input, mute);
}

void OutputHandle_2D::SetDuckingGain(int input, float dB) {
    dsp.SetDuckingGain(input, dB);
}

void OutputHandle_2D::SetStereoMode(int input, int stereo) {
    dsp.SetStereoMode(input, stereo);
}

void OutputHandle_2D::SetMatrixGain(int inputMask, int outputMask, float dB) {
    dsp.SetMatrixGain(inputMask, outputMask, dB);
}

void OutputHandle_2D::SetMatrixMute(int inputMask, int outputMask, int mute) {
    dsp.SetMatrixMute(inputMask, outputMask, mute);
}

void OutputHandle_2D::SetEQ(int output, int band, int freq, int q, int gain, int enable) {
    dsp.SetEqBand(output, band, freq, q, gain, enable);
}

int OutputHandle_2D::SetHighPassFilter(int output, int freq, int gain, int slope, int enable) {
    LOG_DEBUG("set %d hpbf:%d,%d,%d,%d", output, freq, gain, slope, enable);
    // A filter switched off is bypassed and its other values are dropped, so switching it on again
    // needs them all passed anew.
    if (!enable)
        return dsp.BypassHighPass(output);
    return dsp.SetHighPass(output, freq, gain, slope);
}

int OutputHandle_2D::SetLowPassFilter(int output, int freq, int gain, int slope, int enable) {
    LOG_DEBUG("set %d lpbf:%d,%d,%d,%d", output, freq, gain, slope, enable);
    if (!enable)
        return dsp.BypassLowPass(output);
    return dsp.SetLowPass(output, freq, gain, slope);
}

void OutputHandle_2D::SetDelay(int output, float ms) {
    if (validChannel(output))
        dsp.SetDelay(output, ms);
}

void OutputHandle_2D::SetAttenuator(int output, float dB, int mute) {
    // The base level is added before the rounding, so the sum is what gets six decimals: -3 dB
    // with a base level of -2.5 sends -5.5.
    if (validChannel(output))
        dsp.SetAttenuator(output, sixDecimals(dB + baseLevel[output]), mute);
}

int OutputHandle_2D::SetBaseLevel(int output, float dB) {
    if (!validChannel(output))
        return 0;
    // The output's present level stays as it is until SetAttenuator is called again.
    baseLevel[output] = dB;
    return 1;
}

void OutputHandle_2D::SetLimiter(int output, float dB) {
    if (validChannel(output))
        dsp.SetLimiter(output, sixDecimals(dB));
}

int OutputHandle_2D::SetOutputDynamics(int output, int step, int value) {
    if (!validChannel(output))
        return 0;
    return dsp.SetDynamics(output, step, value);
}

void OutputHandle_2D::SetOutputMute(int output, int mute) {
    dsp.SetOutputMute(output, mute);
}

void OutputHandle_2D::SetChannelVolume(int output, float dB) {
    dsp.SetChannelVolume(output, dB);
}

int OutputHandle_2D::SetOutPutVolume(int group, float level, int) {
    LOG_INFO("output_index: %d volume_db: %g", group, level);
    // A refused group or step returns 0 just as an accepted one does, so the result does not tell
    // them apart.
    if (group < 0 || group >= kGroups)
        return 0;
    float dB = level;
    if (group == kStepGroup) {
        // Steps are whole: 0.9 counts as step 0. The range is tested while the value is still a
        // float, because converting one that does not fit an int is undefined, and the table must
        // not be indexed outside its steps.
        const float step = std::trunc(level);
        if (!inRange(step, 0, kMaxVolumeStep))
            return 0;
        dB = kVolumeTable[static_cast<int>(step)];
    }
    dsp.SetGroupVolume(group, dB);
    return 0;
}

int OutputHandle_2D::SetBalance(int group, float value, int) {
    // Balance applies to the amplifier pair; for other groups nothing is sent and the result is
    // the same 0.
    if (group == kStepGroup)
        dsp.SetBalance(group, value);
    return 0;
}

int OutputHandle_2D::SetVoltageLineMode(int flag) {
    return dsp.SetVoltageLineSwitch(flag);
}

int OutputHandle_2D::SetAmpModeSwitch(int flag) {
    return dsp.SetModeSwitch(flag);
}

int OutputHandle_2D::SetHighPass80(int on) {
    dsp.SetHighPass80(on);
    return 0;
}

int OutputHandle_2D::SineWaveSwitch(int channel, int on, int tone) {
    return dsp.ADSP_sine_wave_switch(channel, on, tone);
}

int OutputHandle_2D::IsSignalAbove(int input, int threshold) {
    return dsp.IsSignalAbove(input, threshold);
}

int OutputHandle_2D::GetSignalLevel(int input, int threshold, int* level) {
    return dsp.GetSignalLevel(input, threshold, level);
}

void OutputHandle_2D::GetSignalLevels(SignalLevels& levels) {
    dsp.ReadSignalLevels(levels);
}
