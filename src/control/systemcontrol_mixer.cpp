/*
 * Changes and reads the mixer's crosspoints, picked by input and output masks. A change is stored
 * first and sent to the DSP after the commit succeeds, both under settingsMutex, so a failed store
 * leaves the DSP as it was.
 */
#include "control/systemcontrol.h"

#include <mutex>

#include "control/constants.h"
#include "foundation/logging.h"

namespace {

bool valid(int channel) {
    return channel >= 0 && channel < kInputCount;
}

}  // namespace

// The empty last member leaves the mute out of the change.
int SystemControl::SetMixerGain(int inputMask, int outputMask, float dB) {
    return SetMixerCrosspoints({inputMask, outputMask, dB, {}});
}

// With no gain in the change, the gain check is skipped.
int SystemControl::SetMixerMute(int inputMask, int outputMask, int mute) {
    return SetMixerCrosspoints({inputMask, outputMask, {}, mute});
}

int SystemControl::SetMixerCrosspoints(const CrosspointChange& change) {
    std::lock_guard<std::mutex> lock(settingsMutex);
    return setMixerCrosspointsLocked(change);
}

// The caller must hold settingsMutex. A refused gain returns -1 before anything is stored.
int SystemControl::setMixerCrosspointsLocked(const CrosspointChange& change) {
    if (change.gain && !MixerSettings::acceptsGain(*change.gain))
        return -1;
    if (!storeCrosspoints({change}))
        return kNotStored;
    applyCrosspoints(change);
    return 0;
}

// Gathers the changes into one commit, so they share a single result.
bool SystemControl::storeCrosspoints(const std::vector<CrosspointChange>& changes) {
    StoredChange store;
    for (const CrosspointChange& change : changes)
        mixer.addTo(store, change);
    return store.commit();
}

void SystemControl::applyCrosspoints(const CrosspointChange& change) {
    // While the DSP is not ready, the change stays stored only.
    if (OutputHandle* dsp = readyDsp())
        MixerSettings::apply(*dsp, change);
}

// For pairs {0, 1} the routings of both go into one store; if it fails, neither reaches the DSP.
int SystemControl::SetMixerDefault(const std::vector<int>& pairs) {
    std::lock_guard<std::mutex> lock(settingsMutex);
    std::vector<CrosspointChange> changes;
    for (int pair : pairs) {
        for (const CrosspointChange& change : MixerSettings::defaultRouting(pair))
            changes.push_back(change);
    }
    if (!storeCrosspoints(changes))
        return kNotStored;
    // A second pass, since nothing may be applied before the whole set is stored.
    for (int pair : pairs) {
        for (const CrosspointChange& change : MixerSettings::defaultRouting(pair))
            applyCrosspoints(change);
        LOG_DEBUG("Load Default Mixer Config");
    }
    return 0;
}

std::string SystemControl::GetMixerGain(int input, int mixerOutput) {
    // The mixer output is held to the input count too; an index outside it gives an empty text.
    if (!valid(input) || !valid(mixerOutput))
        return "";
    return mixer.gain(input, mixerOutput);
}

std::string SystemControl::GetMixerMute(int input, int mixerOutput) {
    if (!valid(input) || !valid(mixerOutput))
        return "";
    return mixer.mute(input, mixerOutput);
}

std::vector<MixerSetting> SystemControl::GetMixerSettings() {
    return mixer.records();
}
