#pragma once

#include <optional>

// A change of mixer crosspoints: the inputs and mixer outputs of the masks (bit i input i, bit o
// mixer output o) take the gain and/or the mute; a missing one stays as it is.
struct CrosspointChange {
    int inputMask = 0;
    int outputMask = 0;
    std::optional<float> gain;  // dB
    std::optional<int> mute;    // 1 muted, 0 passing
};
