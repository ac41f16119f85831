#pragma once

#include <string>
#include <vector>

#include "control/notstored.h"
#include "foundation/recordtable.h"
#include "foundation/settingrecords.h"

// The outputs' processing, volumes and mutes as the ports change and read them
// (systemcontrol_output.cpp, systemcontrol_volume.cpp). Outputs 0..5, EQ bands 0..4. Each setter
// stores what it changes in one store before it applies it: kNotStored (nothing changed) when
// the database refused it.
class OutputsControl {
public:
    virtual ~OutputsControl() = default;

    // Key "enabled", "freq", "quratio" or "gain": 1 stored (and applied), 0 refused.
    virtual int SetOutputEQ(int output, int band, const std::string& key,
                            const std::string& value) = 0;
    virtual int UpdateOutputEqInfo(int output, int band, const std::string& key,
                                   const std::string& value) = 0;
    virtual int ApplyOutputEqBand(int output, int band) = 0;
    // The output's five bands back to their defaults: 1, or 0 for an output outside 0..5.
    virtual int ApplyOutputEq(int output) = 0;
    // Key "enabled", "slope", "freq" or "gain": 1 stored and applied, 0 refused or unchanged.
    virtual int SetOutputHpbf(int output, const std::string& key, const std::string& value) = 0;
    virtual int SetOutputLpbf(int output, const std::string& key, const std::string& value) = 0;
    // The filter back to its defaults. 0.
    virtual int SaveOutputHpf(int output) = 0;
    virtual int SaveOutputLpf(int output) = 0;
    // An output's number field, given by its table line: a value within the field's rule is
    // stored as "%f" text and applied. 1 stored, 0 refused or unchanged (compared as a decimal:
    // 5.5 after 5 is a change; a stored text that is no number never equals).
    virtual int SetOutputNumber(int output, const SettingField<OutputSetting>& field,
                                float value) = 0;
    // -80..0 dB: 1 stored, 0 refused or unchanged (the DSP is written either way).
    virtual int SetOutputAttenuator(int output, float dB) = 0;
    // 1, or 0 for an output outside 0..5.
    virtual int SetOutputAttenuatorMute(int output, int mute) = 0;
    // Copies of the outputs' records (outputs 0..5).
    virtual OutputSetting GetOutputSetting(int output) = 0;
    virtual std::vector<OutputSetting> GetOutputSettings() = 0;
    virtual OtherOutputSetting GetOtherOutputSetting(int output) = 0;
    virtual std::vector<OtherOutputSetting> GetOtherOutputSettings() = 0;
    // -108.52..0 dB: 0, -1 when refused, kNotStored when not stored (nothing changed).
    virtual int SetOutputVolume(int output, float dB) = 0;
    // The same for each output of the list, in one store.
    virtual int SetOutputVolume(const std::vector<int>& outputs, float dB) = 0;
    // The volume of each output of the list and its unmute, in one store: as SetOutputVolume.
    virtual int SetOutputVolumeUnmuted(const std::vector<int>& outputs, float dB) = 0;
    // The amplifier volume step, clamped to 0..100; step 0 mutes. 0, or kNotStored when the
    // mute was not stored (nothing changed).
    virtual int SetSystemVolume(int step) = 0;
    // An output group's volume as OutputHandle::SetOutPutVolume takes it, straight to the signal
    // processor whether or not it is ready (the microphone set-up): nothing stored. 0.
    virtual int WriteOutputGroupVolume(int group, float dB) = 0;
    // 1, 0 for an output outside 0..5, or kNotStored.
    virtual int SetOtherOutputMute(int output, int mute) = 0;
    // The same for each output of the list, in one store.
    virtual int SetOtherOutputMute(const std::vector<int>& outputs, int mute) = 0;
    // "stereo" or "mono", stored for both outputs of the pair of `output`: 1, 0 when refused,
    // or kNotStored.
    virtual int SetOtherOutputMode(int output, const std::string& mode) = 0;
    // Which mute the front panel's mute LED shows after a change of an amplifier output's mute
    // (outputs 0 and 1; the others have no LED). The callers show the amplifier differently:
    enum class MuteLed {
        // A change that names its outputs (the text commands, the volume step): the mute it set.
        Named,
        // The power-on and the web output page show the amplifier as a whole: lit only while
        // both amplifier outputs are muted.
        BothMuted,
        // The web volume page shows speaker lines: a bridged amplifier (70 V, 100 V) or a stereo
        // pair is one line, whose mute is the one set; two single channels light it only while
        // both are muted.
        SpeakerLine,
    };
    // That on the LED after a change of the output's mute; outputs above 1 leave it.
    virtual void ShowMuteLed(int output, MuteLed rule, int mute) = 0;
    // The amplifier's switches, as its link sets them: the whole amplifier's mute, its
    // outputs' mute and the mute of every output at once.
    virtual void setAmpMute(int mute) = 0;
    virtual void setAmpOutputMute(int mute) = 0;
    virtual void muteoutput(int mute) = 0;
    // The nearest step of the volume table; a tie goes to the lower step.
    static int FindVolumeStep(float dB);
};
