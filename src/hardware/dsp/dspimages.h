#pragma once

#include <array>
#include <cstdint>

// The SigmaDSP's program and data images and where the download puts them. The real images are
// the output of the signal-flow design, which comes with the design and not with this program;
// until then these stand in for them: the right sizes, filled with a fixed pseudo-random byte
// stream (so that a piece sent twice, dropped or misplaced shows in what the DSP holds).
inline constexpr int kDspProgramAddress = 0xC000;
inline constexpr int kDspFirstDataAddress = 0x0000;
inline constexpr int kDspSecondDataAddress = 0x6000;

extern const std::array<uint8_t, 8000> kDspProgramImage;
extern const std::array<uint8_t, 14404> kDspFirstDataImage;
extern const std::array<uint8_t, 24896> kDspSecondDataImage;
