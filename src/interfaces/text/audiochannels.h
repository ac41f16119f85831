#pragma once

#include <string>
#include <vector>

#include "control/outputscontrol.h"
#include "foundation/settingtables.h"

// Inputs and outputs as the audio commands address them: numbers 1..6 on the wire, indexes
// 0..5 inside, paired 1+2, 3+4, 5+6. A pair is stereo when its first member's mode is
// "stereo"; a change to either member of a stereo pair then reaches both, first then second.

inline constexpr int kAudioChannels = 6;
// Inputs 1..4 have an analogue stage: a type and phantom power.
inline constexpr int kAnalogChannels = 4;

bool outputPairStereo(OutputsControl& outputs, int output);
// The indexes a change reaches: both of a stereo pair, else the one named.
std::vector<int> pairTargets(int index, bool stereo);

// A stored dB text as the replies show it: its leading whole number, truncated toward zero
// ("-10.500000" shows as -10); 0 for a text that is no number.
int shownDb(const std::string& text);

// The word the text lines name a stored setting by.
template <class Record>
const char* textWord(std::string Record::*member) {
    return recordTable<Record>().find(member)->textWord;
}

// The key the web pages name a stored setting by.
template <class Record>
const char* webKey(std::string Record::*member) {
    return recordTable<Record>().find(member)->webKey;
}

// The range of a stored setting's rule.
template <class Record>
const FieldRule& settingRule(std::string Record::*member) {
    return recordTable<Record>().find(member)->rule;
}
