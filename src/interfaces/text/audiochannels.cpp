/*
 * Works out which channels of a pair a change reaches and how a stored level is shown.
 */
#include "interfaces/text/audiochannels.h"

#include "foundation/settingwords.h"
#include "foundation/textnumber.h"

bool outputPairStereo(OutputsControl& outputs, int output) {
    return wordOf<ChannelMode>(outputs.GetOtherOutputSetting(output & ~1).output_mode) ==
           ChannelMode::Stereo;
}

std::vector<int> pairTargets(int index, bool stereo) {
    if (!stereo)
        return {index};
    // Clearing the lowest bit gives the pair's first index: 5 becomes 4, so the targets are 4 and
    // 5.
    const int first = index & ~1;
    return {first, first + 1};
}

int shownDb(const std::string& text) {
    int dB = 0;
    parseLeadingInt(text, dB);
    return dB;
}
