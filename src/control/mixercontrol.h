#pragma once

#include <string>
#include <vector>

#include "control/crosspointchange.h"
#include "control/notstored.h"
#include "foundation/settingrecords.h"

// The mixer's crosspoints as the ports change and read them (systemcontrol_mixer.cpp).
class MixerControl {
public:
    virtual ~MixerControl() = default;

    // Crosspoints by masks (bit i input i, bit o mixer output o), stored in one store, then
    // to the DSP. A gain is -60..10 dB: 0, -1 when refused, kNotStored (nothing changed).
    virtual int SetMixerGain(int inputMask, int outputMask, float dB) = 0;
    virtual int SetMixerMute(int inputMask, int outputMask, int mute) = 0;
    // A gain and a mute at once, in one store (the gain first to the DSP): as SetMixerGain.
    virtual int SetMixerCrosspoints(const CrosspointChange& change) = 0;
    // Each mixer output pair of the list (0, 1 or 2): even outputs take inputs 0, 2, 4, odd ones
    // 1, 3, 5, in one store. 0, or kNotStored.
    virtual int SetMixerDefault(const std::vector<int>& pairs) = 0;
    // A copy of one crosspoint's text; empty outside 0..5.
    virtual std::string GetMixerGain(int input, int mixerOutput) = 0;
    virtual std::string GetMixerMute(int input, int mixerOutput) = 0;
    // A copy of every mixer output's record.
    virtual std::vector<MixerSetting> GetMixerSettings() = 0;
};
