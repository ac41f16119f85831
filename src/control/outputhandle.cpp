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
    // Single precision, as the signal-flow design's words were made; at most +24 dB, so the
    // product always fits the word (minus infinity gives 0).
    return static_cast<int32_t>(powf(10.0f, dB / 20.0f) * kUnity);
}
