#include "hardware/audio/outputhandle_2d.h"

#include "foundation/logging.h"
#include "hardware/buses/i2cgate.h"
#include "hardware/constants.h"
#include "hardware/dsp/adsp.h"

namespace {

// A filter is five first-order sections of 6 dB per octave each.
constexpr int kFilterSections = 5;
constexpr int kDbPerSection = 6;

bool validChannel(int channel) {
    return channel >= 0 && channel < OutputHandle_2D::kChannels;
}

}  // namespace

OutputHandle_2D::OutputHandle_2D() {
    dspReset.set_dsp_reset_gpio(kDspResetGpio);
}

void OutputHandle_2D::SetI2CEnable(bool enable) {
    iicReadWriteEnable.store(enable ? 1 : 0);
}

int OutputHandle_2D::Init(int) {
    dspReset.dsp_ReleaseReset();
    dsp_Init();
    // The amplifier channels start nearly silent; the power-on sets the stored volume later.
    SetOutPutVolume(0, "0", 0);
    return 0;
}

int OutputHandle_2D::SetInputGain(int input, float) {
    return validChannel(input) ? 0 : -1;
}

int OutputHandle_2D::SetInputTrim(int input, float) {
    return validChannel(input) ? 1 : 0;
}

void OutputHandle_2D::SetInputMute(int input, int mute) {
    if (validChannel(input))
        LOG_DEBUG("--- channel: %d,  mute: %s ---", input, mute ? "true" : "false");
}

void OutputHandle_2D::SetDuckingGain(int, float) {}

void OutputHandle_2D::SetStereoMode(int, int) {}

void OutputHandle_2D::SetMatrixGain(int, int, float) {}

void OutputHandle_2D::SetMatrixMute(int, int, int) {}

void OutputHandle_2D::SetEQ(int, int, int, int, int, int) {}

int OutputHandle_2D::SetHighPassFilter(int output, int freq, int gain, int slope, int enable) {
    LOG_DEBUG("set %d hpbf:%d,%d,%d,%d", output, freq, gain, slope, enable);
    return slope / kDbPerSection > kFilterSections ? -1 : 0;
}

int OutputHandle_2D::SetLowPassFilter(int output, int freq, int gain, int slope, int enable) {
    LOG_DEBUG("set %d lpbf:%d,%d,%d,%d", output, freq, gain, slope, enable);
    return slope / kDbPerSection > kFilterSections ? -1 : 0;
}

void OutputHandle_2D::SetDelay(int, float) {}

void OutputHandle_2D::SetAttenuator(int, float, int) {}

void OutputHandle_2D::SetLimiter(int, float) {}

void OutputHandle_2D::SetOutputMute(int, int) {}

void OutputHandle_2D::SetChannelVolume(int, float) {}

int OutputHandle_2D::SetOutPutVolume(int group, const std::string& level, int) {
    LOG_INFO("output_index: %d volume_db: %s", group, level.c_str());
    return 0;
}

int OutputHandle_2D::SetBalance(int, const std::string&, int) {
    return 0;
}

int OutputHandle_2D::IsSignalAbove(int input, int threshold) {
    int level = 0;
    return GetSignalLevel(input, threshold, &level);
}

int OutputHandle_2D::GetSignalLevel(int input, int threshold, int* level) {
    *level = 0;
    if (!validChannel(input))
        return 0;
    *level = readLevel(input);
    return threshold < *level ? 1 : 0;
}

int32_t OutputHandle_2D::readLevel(int) {
    return 0;
}
