#pragma once

#include <array>
#include <cstdint>

// Where the signal-flow design keeps each parameter: word addresses in the SigmaDSP's data
// memory, as the design that goes with the program and data images (dspimages.h) laid them out.
// A different design needs a different map; nothing else in the program names an address.
// Every address lies below 0x5000, on parameter page 0.
namespace dspmap {

inline constexpr int kChannels = 6;
inline constexpr int kEqBands = 5;
inline constexpr int kFilterStages = 5;
// Only outputs 0 and 1, the amplifier channels, have the dynamics and limiter blocks.
inline constexpr int kAmplifierChannels = 2;
inline constexpr int kGroups = 3;
inline constexpr int kToneChannels = 2;

inline constexpr bool validChannel(int channel) {
    return channel >= 0 && channel < kChannels;
}

using PerChannel = std::array<uint16_t, kChannels>;
using PerStage = std::array<std::array<uint16_t, kFilterStages>, kChannels>;

// Words of a block: an EQ band (b2, b1, b0, -a2, -a1), a first-order filter stage.
inline constexpr int kEqBandWords = 5;
inline constexpr int kSectionWords = 3;

// Per output 0..5.
inline constexpr PerChannel kChannelVolume = {3581, 3580, 3583, 3582, 3585, 3584};
inline constexpr std::array<std::array<uint16_t, kEqBands>, kChannels> kEqBand = {{
    {498, 503, 508, 513, 518},
    {523, 528, 533, 538, 543},
    {358, 363, 368, 373, 378},
    {383, 388, 393, 398, 403},
    {308, 313, 318, 323, 328},
    {333, 338, 343, 348, 353},
}};
inline constexpr PerStage kLowPassStage = {{
    {468, 471, 474, 477, 480},
    {483, 486, 489, 492, 495},
    {276, 279, 282, 285, 288},
    {291, 294, 297, 300, 303},
    {246, 249, 252, 255, 258},
    {261, 264, 267, 270, 273},
}};
inline constexpr PerStage kHighPassStage = {{
    {408, 411, 414, 417, 420},
    {423, 426, 429, 432, 435},
    {186, 189, 192, 195, 198},
    {231, 234, 237, 240, 243},
    {216, 219, 222, 225, 228},
    {201, 204, 207, 210, 213},
}};
inline constexpr std::array<uint16_t, kAmplifierChannels> kDynamicsValue = {3590, 3592};
inline constexpr std::array<uint16_t, kAmplifierChannels> kDynamicsStep = {3591, 3593};
inline constexpr std::array<uint16_t, kAmplifierChannels> kLimiterLevel = {560, 563};
inline constexpr PerChannel kAttenuatorMute = {550, 553, 443, 440, 449, 446};
inline constexpr PerChannel kAttenuatorGain = {555, 558, 451, 454, 457, 460};
inline constexpr PerChannel kDelay = {184, 185, 182, 183, 180, 181};

// The two volume words of output groups 0..2: the amplifier pair (outputs 0 and 1), a pair of
// the design's own, and outputs 2 and 3.
inline constexpr std::array<std::array<uint16_t, 2>, kGroups> kGroupVolume = {{
    {3581, 3580},
    {3587, 3586},
    {3583, 3582},
}};

// Per input 0..5.
inline constexpr PerChannel kInputMute = {71, 68, 80, 83, 77, 74};
inline constexpr PerChannel kInputGain = {3457, 3453, 3469, 3473, 3465, 3461};
inline constexpr PerChannel kDuckingGain = {3558, 3561, 3559, 3560, 3556, 3557};
inline constexpr PerChannel kStereoGain = {3570, 3564, 3568, 3572, 3562, 3566};
inline constexpr PerChannel kMonoSumSwitch = {3579, 3574, 3578, 3575, 3577, 3576};
// Read only: the input's signal level, a signed 8.24 amplitude.
inline constexpr PerChannel kSignalLevel = {86, 87, 88, 89, 84, 85};

// Mixer crosspoints: [input][output].
inline constexpr std::array<PerChannel, kChannels> kMatrixMute = {{
    {107, 92, 137, 122, 167, 152},
    {108, 93, 138, 123, 168, 153},
    {109, 94, 139, 124, 169, 154},
    {110, 95, 140, 125, 170, 155},
    {105, 90, 135, 120, 165, 150},
    {106, 91, 136, 121, 166, 151},
}};
inline constexpr std::array<PerChannel, kChannels> kMatrixGain = {{
    {114, 99, 144, 129, 174, 159},
    {115, 100, 145, 130, 175, 160},
    {116, 101, 146, 131, 176, 161},
    {117, 102, 147, 132, 177, 162},
    {112, 97, 142, 127, 172, 157},
    {113, 98, 143, 128, 173, 158},
}};

// Device-wide: the 80 Hz high-pass sections and their switch, the voltage-line and mode
// switches, and the two test-tone generators with their two-word source switches.
inline constexpr std::array<uint16_t, 2> kHighPass80Sections = {465, 462};
inline constexpr uint16_t kHighPass80Switch = 3589;
inline constexpr uint16_t kVoltageLineSwitch = 3596;
inline constexpr uint16_t kModeSwitch = 3594;
inline constexpr std::array<uint16_t, kToneChannels> kToneGenerator = {28, 38};
inline constexpr std::array<uint16_t, kToneChannels> kToneSwitch = {566, 3510};

}  // namespace dspmap
