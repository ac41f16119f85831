#include "hardware/audio/outputhandle_2d.h"

#include <cmath>

namespace {

constexpr double kUnity = 16777216.0;  // 1.0 in 8.24
constexpr float kMaxDb = 24.0f;

}  // namespace

int32_t OutputHandle_2D::DbToLinear(float dB) {
    if (std::isnan(dB))
        return 0;
    if (dB > kMaxDb)
        dB = kMaxDb;
    return static_cast<int32_t>(std::pow(10.0, dB / 20.0) * kUnity);
}

int OutputHandle_2D::IsSignalAbove(int input, int threshold) {
    int level = 0;
    return GetSignalLevel(input, threshold, &level);
}

int OutputHandle_2D::GetSignalLevel(int input, int threshold, int* level) {
    *level = 0;
    if (input < 0 || input >= kChannels)
        return 0;
    *level = readLevel(input);
    return threshold < *level ? 1 : 0;
}

void OutputHandle_2D::SetDuckingGain(int, float) {}

int32_t OutputHandle_2D::readLevel(int) {
    return 0;
}
