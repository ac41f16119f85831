/*
 * Turns a volume step, used directly as the index, into a level in dB. Operator [] does not check
 * its index, so a caller must keep the step within 0 and kMaxVolumeStep.
 */
#pragma once

#include <array>

// The amplifier volume: dB of each step 0..100, rising. The hub's volume setters and the signal
// processor's output-group volume read the same table.
inline constexpr int kVolumeSteps = 101;
inline constexpr int kMaxVolumeStep = kVolumeSteps - 1;
// Steps are uneven in dB: 0 to 1 adds 8.22, 99 to 100 only 0.41. An entry left out still compiles
// and leaves 0.0f, the loudest level, at the end.
inline constexpr std::array<float, kVolumeSteps> kVolumeTable = {
    -108.52f, -100.3f, -92.73f, -85.81f, -79.54f, -73.92f, -68.96f, -64.64f, -60.98f, -57.96f,
    -55.6f,   -53.89f, -52.0f,  -50.54f, -49.59f, -48.65f, -47.72f, -46.8f,  -45.88f, -44.98f,
    -44.08f,  -43.19f, -42.31f, -41.44f, -40.58f, -39.73f, -38.88f, -38.04f, -37.22f, -36.4f,
    -35.59f,  -34.78f, -33.99f, -33.2f,  -32.43f, -31.66f, -30.9f,  -30.15f, -29.41f, -28.68f,
    -27.95f,  -27.23f, -26.53f, -25.83f, -25.14f, -24.46f, -23.78f, -23.12f, -22.46f, -21.81f,
    -21.18f,  -20.55f, -19.92f, -19.31f, -18.71f, -18.11f, -17.52f, -16.94f, -16.37f, -15.81f,
    -15.26f,  -14.72f, -14.18f, -13.65f, -13.14f, -12.63f, -12.12f, -11.63f, -11.15f, -10.67f,
    -10.21f,  -9.75f,  -9.3f,   -8.86f,  -8.42f,  -8.0f,   -7.59f,  -7.18f,  -6.78f,  -6.39f,
    -6.01f,   -5.64f,  -5.27f,  -4.92f,  -4.57f,  -4.24f,  -3.91f,  -3.59f,  -3.27f,  -2.97f,
    -2.68f,   -2.39f,  -2.11f,  -1.84f,  -1.58f,  -1.33f,  -1.09f,  -0.85f,  -0.63f,  -0.41f,
    0.0f,
};
