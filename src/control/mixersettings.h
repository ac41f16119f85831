#pragma once

#include <string>
#include <vector>

#include "control/crosspointchange.h"
#include "control/guarded.h"
#include "control/outputhandle.h"
#include "control/storedchange.h"
#include "foundation/recordtable.h"
#include "foundation/settingrecords.h"

// The mixer's crosspoints: one record per mixer output, each with a gain and a mute text per
// input, as the database holds them. Empty until the hub loads them.
class MixerSettings {
public:
    // The description of input `input`'s crosspoint gain, or mute (0..5); every input's has the
    // same rule, web key and text word.
    static const SettingField<MixerSetting>& gainField(size_t input = 0);
    static const SettingField<MixerSetting>& muteField(size_t input = 0);
    // Whether a crosspoint takes the gain; a refusal is logged.
    static bool acceptsGain(float dB);
    // The crosspoint changes that load pair 0, 1 or 2's default routing, in the order they
    // reach the signal processor: even outputs take inputs 0, 2, 4 and odd ones 1, 3, 5, all at
    // 0 dB. None for another pair.
    static std::vector<CrosspointChange> defaultRouting(int pair);
    // How a change reaches the signal processor: the setters and the power-on re-application
    // both write through here.
    static void apply(OutputHandle& dsp, const CrosspointChange& change);

    std::vector<MixerSetting> records() const { return records_.get(); }
    // Every record at once: a new device's, or the stored ones at start-up.
    void load(std::vector<MixerSetting> records) { records_.set(std::move(records)); }
    // A checked section of a configuration and the rows that store it, into the change: the
    // records take the restored fields once it is stored.
    void addRestored(StoredChange& change, std::vector<Sqlite3Base::RowChange> rows,
                     const std::vector<MixerSetting>& section) {
        change.restore(std::move(rows), records_, section);
    }
    // A copy of one crosspoint's text; empty outside the records.
    std::string gain(int input, int mixerOutput) const;
    std::string mute(int input, int mixerOutput) const;
    // The crosspoints of the change whose stored number differs from the new one, into the
    // store: a crosspoint that holds the same number keeps its text.
    void addTo(StoredChange& store, const CrosspointChange& change);

private:
    std::string text(std::vector<std::string> MixerSetting::*list, int input,
                     int mixerOutput) const;
    void addList(StoredChange& store, std::vector<std::string> MixerSetting::*list,
                 const CrosspointChange& change, const std::string& value);

    Guarded<std::vector<MixerSetting>> records_;
};
