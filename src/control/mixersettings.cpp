/*
 * Works on the mixer's crosspoints, where a change names inputs and outputs by bit masks and
 * carries a gain, a mute or both. One CrosspointChange serves two paths: addTo puts the texts that
 * differ into a StoredChange, and apply sends the same change to the DSP. Neither calls the other,
 * so the caller has to do both, storing first. Stored texts sit in one record per mixer output,
 * with one list entry per input.
 */
#include "control/mixersettings.h"

#include "control/constants.h"
#include "control/settingtext.h"
#include "foundation/logging.h"
#include "foundation/settingtables.h"
#include "foundation/textnumber.h"

namespace {

// Inputs 0, 2, 4 and 1, 3, 5.
constexpr int kEvenInputs = 0x15;
// 0x15 is binary 010101 and 0x2A is 101010, so together they cover the six inputs once.
constexpr int kOddInputs = 0x2A;
// Bits 6 and 7 name no input; addList stops at kInputCount and passes over them.
constexpr int kAllInputs = 0xFF;
constexpr int kMixerPairs = 3;

bool selected(int mask, int channel) {
    return (mask >> channel) & 1;
}

}  // namespace

const SettingField<MixerSetting>& MixerSettings::gainField(size_t input) {
    return *recordTable<MixerSetting>().find(&MixerSetting::gain_in, input);
}

const SettingField<MixerSetting>& MixerSettings::muteField(size_t input) {
    return *recordTable<MixerSetting>().find(&MixerSetting::mute_in, input);
}

// The comparison uses the stored field's own rule, so a gain accepted here also fits the record.
// The field of input 0 stands for all inputs.
bool MixerSettings::acceptsGain(float dB) {
    // The range a restored configuration is held to as well.
    const FieldRule& rule = gainField().rule;
    if (rule.allows(dB))
        return true;
    LOG_ERROR("mixer gain %f refused: not within %g..%g dB", dB, rule.low(), rule.high());
    return false;
}

std::vector<CrosspointChange> MixerSettings::defaultRouting(int pair) {
    if (pair < 0 || pair >= kMixerPairs)
        return {};
    // Pair 1 gives even = 4 (output 2) and odd = 8 (output 3). The five changes unmute each
    // output's own inputs, mute the other side's, and set every gain of the pair to 0 dB.
    const int even = 1 << (2 * pair);
    const int odd = even << 1;
    // Each output hears its own side.
    return {
        {kEvenInputs, even, {}, 0}, {kOddInputs, odd, {}, 0},           {kEvenInputs, odd, {}, 1},
        {kOddInputs, even, {}, 1},  {kAllInputs, even | odd, 0.0f, {}},
    };
}

// A part that is not given leaves the DSP's present value alone. The whole masks are sent,
// including crosspoints whose stored text already matched.
void MixerSettings::apply(OutputHandle& dsp, const CrosspointChange& change) {
    if (change.gain)
        dsp.SetMatrixGain(change.inputMask, change.outputMask, *change.gain);
    if (change.mute)
        dsp.SetMatrixMute(change.inputMask, change.outputMask, *change.mute);
}

std::string MixerSettings::gain(int input, int mixerOutput) const {
    return text(&MixerSetting::gain_in, input, mixerOutput);
}

std::string MixerSettings::mute(int input, int mixerOutput) const {
    return text(&MixerSetting::mute_in, input, mixerOutput);
}

std::string MixerSettings::text(std::vector<std::string> MixerSetting::*list, int input,
                                int mixerOutput) const {
    return records_.read([&](const std::vector<MixerSetting>& records) -> std::string {
        // The record count is checked here because the list may still be empty before a load; the
        // caller then gets an empty text.
        if (input < 0 || mixerOutput < 0 || static_cast<size_t>(mixerOutput) >= records.size())
            return "";
        const std::vector<std::string>& texts = records[static_cast<size_t>(mixerOutput)].*list;
        return static_cast<size_t>(input) < texts.size() ? texts[static_cast<size_t>(input)] : "";
    });
}

void MixerSettings::addTo(StoredChange& store, const CrosspointChange& change) {
    if (change.gain)
        addList(store, &MixerSetting::gain_in, change, decimalText(*change.gain));
    if (change.mute)
        addList(store, &MixerSetting::mute_in, change, std::to_string(*change.mute));
}

void MixerSettings::addList(StoredChange& store, std::vector<std::string> MixerSetting::*list,
                            const CrosspointChange& change, const std::string& value) {
    // Both gain and mute texts parse as numbers, so one comparison serves the two lists.
    float wanted = 0;
    const bool number = parseDecimal(value, wanted);
    // The count is taken in a read of its own, because text() locks the same mutex, which cannot
    // be locked twice by one thread.
    const size_t outputs =
        records_.read([](const std::vector<MixerSetting>& r) { return r.size(); });
    for (int output = 0; output < kInputCount && static_cast<size_t>(output) < outputs; ++output) {
        for (int input = 0; input < kInputCount; ++input) {
            if (!selected(change.outputMask, output) || !selected(change.inputMask, input))
                continue;
            float present = 0;
            // Numbers are compared so that "0" and "0.000000" count as equal and cause no write. A
            // present text that does not parse, such as an empty one, is replaced.
            if (!number || !parseDecimal(text(list, input, output), present) || present != wanted)
                store.set(records_, output, list, static_cast<size_t>(input), value);
        }
    }
}
