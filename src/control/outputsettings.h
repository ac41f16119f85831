#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "control/guarded.h"
#include "control/outputgroupsetting.h"
#include "control/outputhandle.h"
#include "control/settingtext.h"
#include "control/storedchange.h"
#include "foundation/settingrecords.h"

// The hub's outputs: each output's processing (filters, delay, attenuator and five EQ bands),
// each output's volume, mute and pairing, the output groups, and the trigger's whole-device
// mute. Each list has its own leaf lock (control/guarded.h). Outputs 0..5, bands 0..4.
class OutputSettings {
public:
    // The fields and DSP write of one of an output's two filters.
    struct Filter {
        std::string OutputSetting::*enabled;
        std::string OutputSetting::*slope;
        std::string OutputSetting::*freq;
        std::string OutputSetting::*gain;
        int (OutputHandle::*apply)(int, int, int, int, int);
    };
    static const Filter kHighPass;
    static const Filter kLowPass;

    Guarded<std::vector<OutputSetting>> outputs;
    Guarded<std::vector<OtherOutputSetting>> otherOutputs;
    Guarded<std::vector<OutputGroupSetting>> groups;
    // The trigger's whole-device mute holds.
    std::atomic<bool> deviceMute{false};

    static bool validOutput(int output);
    static bool validBand(int band);

    // A new device's records: six outputs of five bands each, six other outputs, one group.
    void setDefaults();
    // The stored rows into the records.
    void load(Sqlite3Base& db);
    // A checked section of a configuration and the rows that store it, into the change: the
    // outputs and their bands take the restored fields once it is stored.
    void addRestored(StoredChange& change, std::vector<Sqlite3Base::RowChange> rows,
                     const std::vector<OutputSetting>& section);
    // Each group's volume back to its turn-on volume: the groups' gain offsets.
    std::vector<std::string> turnOnGroups();

    OutputSetting output(int output) const;
    OtherOutputSetting otherOutput(int output) const;
    // The output's pair (0-1, 2-3, 4-5) is stereo.
    bool pairStereo(int output) const;
    // Both amplifier outputs (0 and 1) are muted.
    bool ampOutputsMuted() const;

    // The changes the setters store.
    void addEqBandField(StoredChange& change, int output, int band, const std::string& column,
                        const std::string& value);
    // One DSP word is both the output mute and the attenuator mute; atte_mute keeps it for the
    // DSP, output_mute for what the output commands and the web page show after a restart.
    void addOutputMute(StoredChange& change, int output, int mute);

    // How the stored values reach the DSP, at a change and again at power-on. A stored number
    // that is not one counts as its default; `numbers` notes it.
    static void applyFilter(OutputHandle& dsp, int output, const OutputSetting& setting,
                            const Filter& filter, StoredNumbers& numbers);
    // An enabled band as stored, any other flat.
    static void applyBand(OutputHandle& dsp, int output, int band, const EqBandSetting& setting,
                          StoredNumbers& numbers);
    static void applyFlatBand(OutputHandle& dsp, int output, int band);
    // A band after its reset: its default frequency and Q, switched off.
    static void applyResetBand(OutputHandle& dsp, int output, int band);
};
