#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "control/guarded.h"
#include "control/storedchange.h"
#include "foundation/recordtable.h"
#include "foundation/settingrecords.h"

// The six inputs' stored settings (table "inputsetting", record k is input k) and the flag that
// a web input change is running. Inputs 0..5 form the pairs 0-1, 2-3, 4-5; a pair is stereo
// when its first input's mode is "stereo". Only inputs 0..3 have an analogue stage.
class InputSettings {
public:
    using Records = std::vector<InputSetting>;

    // What an analogue input type sets: the signal-detect threshold (by a set and by an
    // update of the type), the input-stage mode and the trim the DSP adds to the input gain.
    struct AnalogType {
        const char* name;
        float threshold;
        float updateThreshold;
        int mode;
        float trim;
    };
    // The type of that name, or null.
    static const AnalogType* analogType(const std::string& name);

    static bool valid(int input);
    static bool analog(int input);
    // A field's description: its rule, web key and text word.
    static const SettingField<InputSetting>& field(std::string InputSetting::*member);
    // Within the input gain's range.
    static bool gainAllowed(float dB);
    // One of the field's words.
    static bool allows(std::string InputSetting::*member, const std::string& text);

    // Copies taken under the records' lock; get() takes an input 0..5.
    InputSetting get(int input) const;
    Records all() const;
    // The records themselves, for a load and for a stored change.
    Guarded<Records>& records() { return records_; }

    bool pairStereo(int input) const;
    // The input, or both inputs of its pair while the pair is stereo.
    std::vector<int> pairTargets(int input) const;

    // The inputs of the list whose field's text is not the value.
    std::vector<int> differing(const std::vector<int>& inputs, std::string InputSetting::*field,
                               const std::string& value) const;
    // The field of each input whose text is not the value, into the change.
    void addChanged(StoredChange& change, const std::vector<int>& inputs,
                    std::string InputSetting::*field, const std::string& value);
    // The gain text ("%f" of dB) of each input that holds another text, into the change.
    void addGain(StoredChange& change, const std::vector<int>& inputs, float dB);
    // The threshold text in memory only: false when it held the text already and the change is
    // not forced.
    bool setThreshold(int input, const std::string& text, bool force);

    void setChanging(bool changing) { changing_ = changing; }
    bool changing() const { return changing_; }

private:
    Guarded<Records> records_;
    std::atomic<bool> changing_{false};
};
