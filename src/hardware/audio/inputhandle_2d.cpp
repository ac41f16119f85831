#include "hardware/audio/inputhandle_2d.h"

#include <cstdint>

#include "foundation/logging.h"
#include "foundation/textnumber.h"
#include "hardware/constants.h"

namespace {

// Inputs 0..3 have an analogue stage; 4 and 5 come from the network.
constexpr int kAnalogInputs = 4;
// The volume chip also has a fifth register pair (8 and 9).
constexpr int kVolumePairs = 5;

// The ADCs' clip detection control and flags.
constexpr int kClipControl = 0x60;
constexpr int kClipRestart = 0x11;
constexpr int kClipResume = 0x01;
constexpr int kClipFlags = 0x61;

// Written to each ADC at every start, in this order (register, value).
constexpr uint8_t kAdcStartTable[] = {
    0x00, 0x00, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x05, 0xA0, 0x06, 0x10, 0x07, 0x20, 0x20, 0x00,
};
constexpr int kAdcStartPairs = sizeof kAdcStartTable / 2;

// The volume chip's registers cleared at every start, from register 0.
constexpr int kVolumeStartBytes = 10;

// An ADC gain: whole dB, sent in half-dB steps as one signed byte.
constexpr int kLowestPcmDb = -64;
constexpr int kHighestPcmDb = 63;

// The analogue input modes and what each sets on the volume chip and the ADC.
struct InputMode {
    int mode;
    float volumeDb;
    int adcDb;
};
constexpr InputMode kInputModes[] = {
    {0, -6, 0},  // balanced
    {1, -6, 0},  // unbalanced
    {2, 0, 26},  // microphone
};

}  // namespace

InputHandle_2D::InputHandle_2D() : volume(std::make_unique<NJU72343>(kVolumeChipBus)) {
    volume->SetAddress(kVolumeChipAddress);
    volume->setmutegpio(kVolumeMuteGpio);
    for (const int address : {kFirstAdcAddress, kSecondAdcAddress}) {
        adcs.push_back(std::make_unique<PCM186x>(false, kI2cBus0));
        adcs.back()->SetAddress(address);
    }
}

void InputHandle_2D::writeBothAdcs(int reg, int value) {
    for (const auto& adc : adcs)
        adc->WriteReg(reg, value);
}

void InputHandle_2D::startChips() {
    LOG_INFO("start init nju");
    volume->MuteOff();
    const uint8_t cleared[kVolumeStartBytes] = {};
    volume->WriteBlock(cleared, kVolumeStartBytes);
    RestartClipDetect();
    ResumeClipDetect();
    for (const auto& adc : adcs)
        adc->WriteTable(kAdcStartTable, kAdcStartPairs);
}

int InputHandle_2D::init() {
    startChips();
    for (int input = 0; input < kAnalogInputs; ++input)
        AnalogInputModeSet(input, 0);
    return 0;
}

int InputHandle_2D::init_only_dsp() {
    startChips();
    for (int input = 0; input < kAnalogInputs; ++input) {
        SetNjuGain(input, 0);
        SetPcmGain(input, 0);
    }
    return 0;
}

int InputHandle_2D::SetInputVolume(int input, float dB) {
    LOG_DEBUG("set input[%d] gain to %f", input, dB);
    if (input < 0 || input >= kAnalogInputs)
        return -1;
    return SetNjuGain(input, dB) < 0 ? -1 : 0;
}

int InputHandle_2D::SetNjuGain(int input, float dB) {
    if (input < 0 || input >= kVolumePairs)
        return 0;
    const int code = NJU72343::DbToCode(dB);
    if (code < 0) {
        LOG_ERROR("input[%d] gain is not a number: %f", input, dB);
        return -1;
    }
    return volume->WriteGainPair(2 * input | (2 * input + 1) << 8, code);
}

int InputHandle_2D::SetPcmGain(int input, int dB) {
    if (input < 0 || input >= kAnalogInputs)
        return 0;
    if (!inRange(dB, kLowestPcmDb, kHighestPcmDb)) {
        LOG_ERROR("input[%d] ADC gain is not from %d to %d: %d", input, kLowestPcmDb, kHighestPcmDb,
                  dB);
        return -1;
    }
    // Inputs 0 and 1 on the first ADC, 2 and 3 on the second; the even one on register 1.
    adcs[input / 2]->WriteReg(1 + input % 2, static_cast<uint8_t>(dB * 2));
    return 0;
}

int InputHandle_2D::MuteInputStage() {
    volume->MuteOn();
    return 0;
}

int InputHandle_2D::UnmuteInputStage() {
    volume->MuteOff();
    return 0;
}

int InputHandle_2D::RestartClipDetect() {
    writeBothAdcs(kClipControl, kClipRestart);
    return 0;
}

int InputHandle_2D::ResumeClipDetect() {
    writeBothAdcs(kClipControl, kClipResume);
    return 0;
}

int InputHandle_2D::GetClipFlags() {
    // A read refused (the audio chain unpowered) or failed tells nothing about clipping.
    const int first = adcs[0]->TryReadReg(kClipFlags);
    const int second = adcs[1]->TryReadReg(kClipFlags);
    return (first < 0 ? 0 : first) | (second < 0 ? 0 : second >> 4);
}

int InputHandle_2D::AnalogInputModeSet(int input, int mode) {
    if (input < 0 || input >= kAnalogInputs)
        return 0;
    for (const InputMode& known : kInputModes) {
        if (known.mode == mode) {
            SetNjuGain(input, known.volumeDb);
            SetPcmGain(input, known.adcDb);
        }
    }
    LOG_INFO("Set AIN%d Mode:%d", input, mode);
    return 0;
}
