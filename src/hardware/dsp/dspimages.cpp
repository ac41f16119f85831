#include "hardware/dsp/dspimages.h"

#include <cstddef>

namespace {

// Byte i is the top byte of the (i + 1)-th value of x := x * 1664525 + 1013904223 (mod 2^32),
// starting from the seed.
template <size_t N>
constexpr std::array<uint8_t, N> byteStream(uint32_t seed) {
    std::array<uint8_t, N> bytes{};
    uint32_t x = seed;
    for (size_t i = 0; i < N; ++i) {
        x = x * 1664525u + 1013904223u;
        bytes[i] = static_cast<uint8_t>(x >> 24);
    }
    return bytes;
}

}  // namespace

constexpr std::array<uint8_t, 8000> kDspProgramImage = byteStream<8000>(1);
constexpr std::array<uint8_t, 14404> kDspFirstDataImage = byteStream<14404>(2);
constexpr std::array<uint8_t, 24896> kDspSecondDataImage = byteStream<24896>(3);
