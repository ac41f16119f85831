/*
 * Answers questions about the inputs' stored settings and gathers changes to them. Reads copy out
 * of the guarded records; a change first picks the inputs whose text differs and then adds just
 * those to the caller's StoredChange, which does the storing. The threshold is the exception,
 * written directly to memory. Records must be loaded before an input is read, as the list starts
 * empty.
 */
#include "control/inputsettings.h"

#include "control/constants.h"
#include "control/settingtext.h"
#include "foundation/settingtables.h"

namespace {

// Name, threshold on a set, threshold on an update, stage mode, trim in dB. Only the microphone
// has two different thresholds.
constexpr InputSettings::AnalogType kAnalogTypes[] = {
    {"microphone", -63.0f, -71.0f, 2, 5.0f},
    {"balance", -77.0f, -77.0f, 0, 0.0f},
    {"unbalance", -77.0f, -77.0f, 1, 11.0f},
};

}  // namespace

const InputSettings::AnalogType* InputSettings::analogType(const std::string& name) {
    for (const AnalogType& known : kAnalogTypes) {
        if (name == known.name)
            return &known;
    }
    return nullptr;
}

bool InputSettings::valid(int input) {
    return input >= 0 && input < kInputCount;
}

bool InputSettings::analog(int input) {
    return input >= 0 && input < kAnalogInputCount;
}

// The lookup's result is dereferenced unchecked, so the member must be one that the record table
// describes.
const SettingField<InputSetting>& InputSettings::field(std::string InputSetting::*member) {
    return *recordTable<InputSetting>().find(member);
}

bool InputSettings::gainAllowed(float dB) {
    return field(&InputSetting::input_gain).rule.allows(dB);
}

bool InputSettings::allows(std::string InputSetting::*member, const std::string& text) {
    return field(member).rule.check(text) == FieldRule::Check::Ok;
}

// at() throws for an input outside the list; a negative one becomes a huge index and throws too.
InputSetting InputSettings::get(int input) const {
    return records_.read(
        [input](const Records& records) { return records.at(static_cast<size_t>(input)); });
}

InputSettings::Records InputSettings::all() const {
    return records_.get();
}

// Clearing the lowest bit gives the pair's first input: 3 becomes 2, and 2 stays 2.
bool InputSettings::pairStereo(int input) const {
    return get(input & ~1).input_mode == "stereo";
}

// Input 3 gives {2, 3} while input 2 is stereo, else {3}.
std::vector<int> InputSettings::pairTargets(int input) const {
    const int first = input & ~1;
    return pairStereo(input) ? std::vector<int>{first, first + 1} : std::vector<int>{input};
}

// Texts are compared, not numbers, so "5" and "5.000000" differ. Each input is read under its own
// lock, so the result is no single snapshot of the list.
std::vector<int> InputSettings::differing(const std::vector<int>& inputs,
                                          std::string InputSetting::*field,
                                          const std::string& value) const {
    std::vector<int> found;
    for (const int input : inputs) {
        if (get(input).*field != value)
            found.push_back(input);
    }
    return found;
}

void InputSettings::addChanged(StoredChange& change, const std::vector<int>& inputs,
                               std::string InputSetting::*field, const std::string& value) {
    for (const int input : differing(inputs, field, value))
        change.set(records_, input, field, value);
}

// The text must have the stored form for the comparison to find equal gains: 5 dB becomes
// "5.000000".
void InputSettings::addGain(StoredChange& change, const std::vector<int>& inputs, float dB) {
    addChanged(change, inputs, &InputSetting::input_gain, decimalText(dB));
}

bool InputSettings::setThreshold(int input, const std::string& text, bool force) {
    // Comparing and writing under one lock keeps another thread from slipping in between. write()
    // raises the version even when this returns false, so version readers copy again.
    return records_.write([&](Records& records) {
        std::string& threshold = records.at(static_cast<size_t>(input)).input_threshold;
        if (threshold == text && !force)
            return false;
        threshold = text;
        return true;
    });
}
