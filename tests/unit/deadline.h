#pragma once

#include <chrono>
#include <cstdlib>

// How long a test waits for what must happen: a bound for a hang, never a measure of speed.
// Scaled by AMP_DEADLINE_FACTOR (default 3, as for the black-box tests) for slower builds, a
// busy machine and the emulator.
inline double deadlineFactor() {
    const char* text = std::getenv("AMP_DEADLINE_FACTOR");
    const double factor = text ? std::atof(text) : 0;
    return factor > 0 ? factor : 3.0;
}

inline std::chrono::steady_clock::duration scaled(std::chrono::steady_clock::duration nominal) {
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(nominal *
                                                                           deadlineFactor());
}

// The end of a wait of `nominal` (scaled) that starts now.
inline std::chrono::steady_clock::time_point deadlineIn(
    std::chrono::steady_clock::duration nominal) {
    return std::chrono::steady_clock::now() + scaled(nominal);
}
