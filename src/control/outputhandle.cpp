#include "control/outputhandle.h"

#include <cmath>

namespace {

constexpr double kUnity = 16777216.0;  // 1.0 in 8.24
constexpr float kMaxDb = 24.0f;

}  // namespace

int32_t OutputHandle::DbToLinear(float dB) {
    if (std::isnan(dB))
        return 0;
    if (dB > kMaxDb)
        dB = kMaxDb;
    return static_cast<int32_t>(std::pow(10.0, dB / 20.0) * kUnity);
}
