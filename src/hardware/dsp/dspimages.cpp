#include "hardware/dsp/dspimages.h"

#include <cstddef>

#include "hardware/dsp/dspparametermap.h"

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

// The first data image at address 0: the signal level meters start at silence, as the running
// design's do, so nothing reads a signal before the design has measured one.
template <size_t N>
constexpr std::array<uint8_t, N> firstDataImage(uint32_t seed) {
    std::array<uint8_t, N> bytes = byteStream<N>(seed);
    for (const uint16_t address : dspmap::kSignalLevel) {
        for (size_t i = 0; i < 4; ++i)
            bytes[size_t{address} * 4 + i] = 0;
    }
    return bytes;
}

}  // namespace

constexpr std::array<uint8_t, 8000> kDspProgramImage = byteStream<8000>(1);
constexpr std::array<uint8_t, 14404> kDspFirstDataImage = firstDataImage<14404>(2);
constexpr std::array<uint8_t, 24896> kDspSecondDataImage = byteStream<24896>(3);
