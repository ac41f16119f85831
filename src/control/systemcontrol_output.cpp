/*
 * Stores the outputs' filters, equalizer bands, attenuators and other numbers and writes them to
 * the DSP. A setter checks its input, takes settingsMutex, commits a StoredChange, and then calls
 * reachOutput or reachBand, which look up in a table the hardware steps the changed fields need.
 * Those steps read the held record, so the commit has to come first. reachOutput, reachBand and
 * the methods ending in Locked expect the caller to hold settingsMutex. Without a ready DSP the
 * settings are stored all the same, and OutputAdjustmentsInit writes them when it runs with one.
 */
#include "control/systemcontrol.h"

#include <mutex>

#include "control/constants.h"
#include "control/settingtext.h"
#include "foundation/logging.h"
#include "foundation/settingtables.h"
#include "foundation/settingwords.h"
#include "foundation/sqlite3base.h"
#include "foundation/textnumber.h"

namespace {

using Filter = OutputSettings::Filter;

// The limiter is not stored: the amplifier mode sets it.
constexpr float kMinLimiterDb = -80.0f;

// The member must be one the record table holds, since the result of find is dereferenced
// directly; bandRule asks the same.
const SettingField<OutputSetting>& outputField(std::string OutputSetting::*member) {
    return *recordTable<OutputSetting>().find(member);
}

const FieldRule& bandRule(std::string EqBandSetting::*member) {
    return recordTable<EqBandSetting>().find(member)->rule;
}

// The value a new device's output has.
std::string outputDefault(std::string OutputSetting::*member) {
    return outputField(member).defaultText.at(0);
}

// A new device's band of an output.
EqBandSetting defaultBand(int output, int band) {
    // Default records run through the outputs band by band: with five bands an output, output 2
    // and band 3, both counted from 0, give record 13.
    return recordTable<EqBandSetting>().defaultRecord(output * kEqBandsPerOutput + band);
}

// The stored attenuator level as a number: false, and a line in the log, when it is none.
bool storedLevel(const OutputSetting& stored, int output, float& level) {
    if (parseDecimal(stored.atte_level, level))
        return true;
    // Outputs and bands are counted from 0 in the code and from 1 in the log.
    LOG_DEBUG("stored atte_level \"%s\" of output %d is not a number", stored.atte_level.c_str(),
              output + 1);
    return false;
}

// Every field of a band, for applying a band as it is stored.
const std::vector<std::string EqBandSetting::*>& bandFields() {
    // Built once, on the first call, in the order of the record table.
    static const std::vector<std::string EqBandSetting::*> fields = [] {
        std::vector<std::string EqBandSetting::*> all;
        for (const auto& field : recordTable<EqBandSetting>().fields)
            all.push_back(field.access.text());
        return all;
    }();
    return fields;
}

bool validOutput(int output) {
    return OutputSettings::validOutput(output);
}

bool validBand(int band) {
    return OutputSettings::validBand(band);
}

}  // namespace

// Each row ties a group of fields to the step that brings them to the hardware. A filter's four
// fields share one row because applyFilter works from the whole held record, so a change to one of
// them writes the filter as a whole. OutputAdjustmentsInit runs the rows from top to bottom, which
// puts the mute row before the level row: a mute text that is no known word has then been stored
// as "unmute" by the time the level row reads it.
const std::vector<SystemControl::OutputReach>& SystemControl::outputReaches() {
    using R = OutputSetting;
    static const std::vector<OutputReach> table = {
        {{&R::h_enabled, &R::h_slope, &R::h_freq, &R::h_gain},
         [](SystemControl& hub, OutputHandle& dsp, int output, StoredNumbers& numbers) {
             OutputSettings::applyFilter(dsp, output, hub.outputSettings.output(output),
                                         OutputSettings::kHighPass, numbers);
         }},
        {{&R::l_enabled, &R::l_slope, &R::l_freq, &R::l_gain},
         [](SystemControl& hub, OutputHandle& dsp, int output, StoredNumbers& numbers) {
             OutputSettings::applyFilter(dsp, output, hub.outputSettings.output(output),
                                         OutputSettings::kLowPass, numbers);
         }},
        // A delay that is no number counts as 0 ms.
        {{&R::delay},
         [](SystemControl& hub, OutputHandle& dsp, int output, StoredNumbers& numbers) {
             dsp.SetDelay(output,
                          numbers.decimal(hub.outputSettings.output(output).delay, 0.0f, "delay"));
         }},
        // A mute text that is not the word it is applied as is stored as that word first.
        {{&R::atte_mute},
         [](SystemControl& hub, OutputHandle&, int output, StoredNumbers&) {
             const std::string present = hub.outputSettings.output(output).atte_mute;
             // Here a text that is no mute word counts as unmuted, the reverse of the level row
             // below.
             const MuteState mute = wordOf<MuteState>(present) == MuteState::Mute
                                        ? MuteState::Mute
                                        : MuteState::Unmute;
             StoredChange change;
             // If the corrected word cannot be stored, the attenuator is not written, so the
             // hardware does not run ahead of the stored setting.
             if (present != textOf(mute) &&
                 !change.set(hub.outputSettings.outputs, output, &R::atte_mute, textOf(mute))
                      .commit())
                 return;
             // The DSP takes level and mute in one call, so a change of mute sends the held level
             // again.
             hub.writeAttenuatorLocked(output, mute == MuteState::Mute ? 1 : 0);
         }},
        // A level that is no number is applied, and stored, as 0 dB; one outside the range is
        // not applied. Any mute text but "unmute" mutes it.
        {{&R::atte_level},
         [](SystemControl& hub, OutputHandle& dsp, int output, StoredNumbers& numbers) {
             const OutputSetting stored = hub.outputSettings.output(output);
             const float level = numbers.decimal(stored.atte_level, 0.0f, "atte_level");
             // Checked before the store below, so a level outside the range is neither applied nor
             // replaced.
             if (!outputField(&R::atte_level).rule.allows(level))
                 return;
             float present = 0;
             StoredChange change;
             // Only a text that does not parse is replaced. The level is then the fallback 0.0, so
             // the stored text and the value sent to the DSP agree; a readable text is kept as it
             // stands.
             if (!storedLevel(stored, output, present) &&
                 !change.set(hub.outputSettings.outputs, output, &R::atte_level, decimalText(level))
                      .commit())
                 return;
             const bool muted = wordOf<MuteState>(stored.atte_mute) != MuteState::Unmute;
             // The device mute wins over the output's own setting: an unmuted output is sent as
             // muted while deviceMute is set.
             dsp.SetAttenuator(output, level, muted || hub.outputSettings.deviceMute ? 1 : 0);
         }},
    };
    return table;
}

// A row may have no step, so whoever runs this table tests it for null first. The switch,
// frequency, quratio and gain share one row, since applyBand takes the whole held band.
const std::vector<SystemControl::BandReach>& SystemControl::bandReaches() {
    using R = EqBandSetting;
    static const std::vector<BandReach> table = {
        // The row's identity reaches no hardware.
        {{&R::uuid}, nullptr},
        {{&R::enabled, &R::freq, &R::quratio, &R::gain},
         [](SystemControl& hub, OutputHandle& dsp, int output, int band, StoredNumbers& numbers) {
             OutputSettings::applyBand(dsp, output, band,
                                       hub.outputSettings.output(output).bands[band], numbers);
         }},
    };
    return table;
}

// Runs the steps of the rows that hold one of the changed fields. The caller holds settingsMutex
// and has already committed, because the steps read the held output and not a value passed in.
void SystemControl::reachOutput(int output,
                                const std::vector<std::string OutputSetting::*>& changed) {
    OutputHandle* dsp = readyDsp();
    if (!dsp)
        return;
    // Shared by the steps of this call, so texts that are no numbers end up in one log line.
    StoredNumbers numbers;
    for (const OutputReach* reach : OutputReach::of(outputReaches(), changed))
        reach->how(*this, *dsp, output, numbers);
    if (!numbers.ok())
        LOG_DEBUG("parse error: %s", numbers.errors().c_str());
}

void SystemControl::reachBand(int output, int band,
                              const std::vector<std::string EqBandSetting::*>& changed) {
    OutputHandle* dsp = readyDsp();
    if (!dsp)
        return;
    StoredNumbers numbers;
    for (const BandReach* reach : BandReach::of(bandReaches(), changed)) {
        // The uuid row has no step.
        if (reach->how)
            reach->how(*this, *dsp, output, band, numbers);
    }
    if (!numbers.ok())
        LOG_DEBUG("parse error: %s", numbers.errors().c_str());
}

// Stores one band field and applies it, where UpdateOutputEqInfo only stores. The result is 1 when
// stored, 0 when refused and kNotStored when the store failed.
int SystemControl::SetOutputEQ(int output, int band, const std::string& key,
                               const std::string& value) {
    if (!validOutput(output) || !validBand(band))
        return 0;
    std::lock_guard<std::mutex> lock(settingsMutex);
    const int result = updateOutputEqInfoLocked(output, band, key, value);
    // Only a result of 1 reaches the DSP. It also means that the key was one of the four names
    // updateOutputEqInfoLocked knows, so an unknown key never gets to this lookup.
    if (result == 1)
        reachBand(output, band, {recordTable<EqBandSetting>().find(key)->access.text()});
    return result;
}

// The DSP keeps its present band until ApplyOutputEqBand or another step writes it.
int SystemControl::UpdateOutputEqInfo(int output, int band, const std::string& key,
                                      const std::string& value) {
    if (!validOutput(output) || !validBand(band))
        return 0;
    std::lock_guard<std::mutex> lock(settingsMutex);
    return updateOutputEqInfoLocked(output, band, key, value);
}

// The common part of SetOutputEQ and UpdateOutputEqInfo, which lock settingsMutex and check output
// and band beforehand. The key picks both the log format and the member whose rule gives the
// range.
int SystemControl::updateOutputEqInfoLocked(int output, int band, const std::string& key,
                                            const std::string& value) {
    const char* format = nullptr;
    if (key == "enabled") {
        format = "Set Output%d EQ%d %s";
    } else {
        std::string EqBandSetting::*member = nullptr;
        if (key == "freq") {
            format = "Set Output%d EQ%d Cut-off Freq:%s";
            member = &EqBandSetting::freq;
        } else if (key == "quratio") {
            format = "Set Output%d EQ%d Qratio:%s";
            member = &EqBandSetting::quratio;
        } else if (key == "gain") {
            format = "Set Output%d EQ%d Gain:%s";
            member = &EqBandSetting::gain;
        } else {
            return 0;
        }
        int number = 0;
        // Only the leading whole number is held against the range, while the text is stored as
        // given: "1000.5" is checked as 1000 and stored as "1000.5".
        if (!parseLeadingInt(value, number)) {
            LOG_DEBUG("parse error: %s", ("not a number: " + value).c_str());
            return 0;
        }
        if (!bandRule(member).allows(number))
            return 0;
    }
    if (SetEqBandField(output, band, key, value) != 0)
        return kNotStored;
    LOG_DEBUG(format, output + 1, band + 1, value.c_str());
    return 1;
}

// Takes no lock itself: updateOutputEqInfoLocked calls it with settingsMutex held, and locking a
// std::mutex twice in one thread is undefined. An unknown column or a bad index stores nothing and
// gives 0, the same result as a store that worked.
int SystemControl::SetEqBandField(int output, int band, const std::string& column,
                                  const std::string& value) {
    if (!validOutput(output) || !validBand(band) || !recordTable<EqBandSetting>().find(column))
        return 0;
    StoredChange change;
    outputSettings.addEqBandField(change, output, band, column, value);
    return change.commit() ? 0 : kNotStored;
}

// Writes the held band to the DSP again without storing anything. The list of fields includes
// uuid, whose row has no step, so the one write comes from the row of the other four.
int SystemControl::ApplyOutputEqBand(int output, int band) {
    if (validOutput(output) && validBand(band)) {
        std::lock_guard<std::mutex> lock(settingsMutex);
        reachBand(output, band, bandFields());
    }
    return 0;
}

// Resets the output's bands to their defaults, stored first and then written to the DSP; the
// values held before are lost. It gives 1 when the defaults are stored, even if no DSP was ready
// to take them.
int SystemControl::ApplyOutputEq(int output) {
    if (!validOutput(output))
        return 0;
    std::lock_guard<std::mutex> lock(settingsMutex);
    // The five bands' defaults in one store.
    StoredChange change;
    for (int band = 0; band < kEqBandsPerOutput; ++band) {
        const EqBandSetting defaults = defaultBand(output, band);
        // The uuid is left out, so a reset band keeps its identity.
        for (const auto member : {&EqBandSetting::enabled, &EqBandSetting::freq,
                                  &EqBandSetting::quratio, &EqBandSetting::gain}) {
            outputSettings.addEqBandField(change, output, band,
                                          recordTable<EqBandSetting>().find(member)->column,
                                          defaults.*member);
        }
    }
    // A failed commit returns before the DSP is touched, so the hardware keeps the bands it had.
    if (!change.commit())
        return kNotStored;
    for (int band = 0; band < kEqBandsPerOutput; ++band) {
        if (OutputHandle* dsp = readyDsp())
            OutputSettings::applyResetBand(*dsp, output, band);
    }
    return 1;
}

int SystemControl::SetOutputHpbf(int output, const std::string& key, const std::string& value) {
    return setOutputFilter(output, true, key, value);
}

int SystemControl::SetOutputLpbf(int output, const std::string& key, const std::string& value) {
    return setOutputFilter(output, false, key, value);
}

// Serves both filters of an output: highPass picks the set of four member pointers, and the rest
// is the same for the two. The result is 1 for a stored change, 0 for a refused or unchanged
// value, and kNotStored when the store failed.
int SystemControl::setOutputFilter(int output, bool highPass, const std::string& key,
                                   const std::string& value) {
    if (!validOutput(output))
        return 0;
    const Filter& filter = highPass ? OutputSettings::kHighPass : OutputSettings::kLowPass;
    std::string OutputSetting::*field = nullptr;
    if (key == "enabled") {
        // The switch is a word and is checked as one; the other keys are checked as numbers.
        if (outputField(filter.enabled).rule.check(value) != FieldRule::Check::Ok)
            return 0;
        field = filter.enabled;
    } else {
        int number = 0;
        // A gain has no range, but it must be a number the DSP can take.
        if ((key == "slope" || key == "freq" || key == "gain") && !parseLeadingInt(value, number)) {
            LOG_DEBUG("parse error: %s", ("not a number: " + value).c_str());
            return 0;
        }
        if (key == "slope")
            field = filter.slope;
        else if (key == "freq")
            field = filter.freq;
        else if (key == "gain")
            field = filter.gain;
        else
            return 0;
        if (!outputField(field).rule.allows(number))
            return 0;
    }

    std::lock_guard<std::mutex> lock(settingsMutex);
    const OutputSetting present = outputSettings.output(output);
    // Compared as text, so "80" after "80.0" is a change. An equal text ends here, before the
    // filter could be switched on.
    if (present.*field == value)
        return 0;
    // Changing a disabled filter's slope, frequency or gain switches it on.
    StoredChange change;
    // The switch and the new value go into one commit. With a disabled filter, a new frequency
    // stores the switch and the frequency together, so the filter is not switched on with its old
    // frequency.
    if (field != filter.enabled &&
        wordOf<FilterSwitch>(present.*filter.enabled) != FilterSwitch::Enable)
        change.set(outputSettings.outputs, output, filter.enabled, textOf(FilterSwitch::Enable));
    change.set(outputSettings.outputs, output, field, value);
    if (!change.commit())
        return kNotStored;
    // Naming the one field is enough even when the switch changed too, since both belong to the
    // same row and that row writes the whole filter.
    reachOutput(output, {field});
    return 1;
}

int SystemControl::SaveOutputHpf(int output) {
    return resetOutputFilter(output, true);
}

int SystemControl::SaveOutputLpf(int output) {
    return resetOutputFilter(output, false);
}

// Puts the filter's switch, slope, frequency and gain back to a new device's values, stores them
// in one commit and writes the filter. Success gives 0, as a bad output does, so only kNotStored
// tells a caller that something failed.
int SystemControl::resetOutputFilter(int output, bool highPass) {
    if (!validOutput(output))
        return 0;
    const Filter& filter = highPass ? OutputSettings::kHighPass : OutputSettings::kLowPass;
    std::lock_guard<std::mutex> lock(settingsMutex);
    const std::vector<std::string OutputSetting::*> fields = {filter.enabled, filter.slope,
                                                              filter.freq, filter.gain};
    StoredChange change;
    for (const auto member : fields)
        change.set(outputSettings.outputs, output, member, outputDefault(member));
    if (!change.commit())
        return kNotStored;
    reachOutput(output, fields);
    return 0;
}

// Sets a numeric field of an output that the caller names by its table entry. A field that is not
// a text member has no member pointer and is refused with 0, like a value outside the field's
// range.
int SystemControl::SetOutputNumber(int output, const SettingField<OutputSetting>& field,
                                   float value) {
    std::string OutputSetting::*const member = field.access.text();
    if (!validOutput(output) || !member || !field.rule.allows(value))
        return 0;
    std::lock_guard<std::mutex> lock(settingsMutex);
    // Compared as a decimal: 5.5 after 5 is a change. A stored text that is not a number never
    // equals the new value.
    float present = 0;
    if (parseDecimal(outputSettings.output(output).*member, present) && present == value)
        return 0;
    StoredChange change;
    // Stored through decimalText, so the decimals of the value are kept.
    if (!change.set(outputSettings.outputs, output, member, decimalText(value)).commit())
        return kNotStored;
    reachOutput(output, {member});
    return 1;
}

int SystemControl::SetOutputAttenuator(int output, float dB) {
    if (!validOutput(output) || !outputField(&OutputSetting::atte_level).rule.allows(dB))
        return 0;
    std::lock_guard<std::mutex> lock(settingsMutex);
    float present = 0;
    // The held level is compared only if it could be read; an unreadable one counts as changed and
    // is replaced by the new level.
    const bool changed =
        !storedLevel(outputSettings.output(output), output, present) || present != dB;
    if (changed) {
        StoredChange change;
        if (!change.set(outputSettings.outputs, output, &OutputSetting::atte_level, decimalText(dB))
                 .commit())
            return kNotStored;
    }
    // Written even when the level is unchanged.
    reachOutput(output, {&OutputSetting::atte_level});
    // Tells whether the stored level changed, not whether the DSP was written.
    return changed ? 1 : 0;
}

// A repeated mute is not stored again, but it is still sent to the DSP and still gives 1.
int SystemControl::SetOutputAttenuatorMute(int output, int mute) {
    if (!validOutput(output))
        return 0;
    std::lock_guard<std::mutex> lock(settingsMutex);
    const std::string text = textOf(mute ? MuteState::Mute : MuteState::Unmute);
    if (outputSettings.output(output).atte_mute != text) {
        StoredChange change;
        if (!change.set(outputSettings.outputs, output, &OutputSetting::atte_mute, text).commit())
            return kNotStored;
    }
    reachOutput(output, {&OutputSetting::atte_mute});
    return 1;
}

// Mutes or unmutes the whole device without touching the stored mute of its outputs. After
// SetDeviceMute(0) an output that was muted by itself stays muted, and the others sound again.
void SystemControl::SetDeviceMute(int status) {
    std::lock_guard<std::mutex> lock(settingsMutex);
    // Set before the loop, because writeAttenuatorLocked reads it to decide what each output is
    // sent.
    outputSettings.deviceMute = status != 0;
    for (int output = 0; output < kOutputCount; ++output) {
        const bool stored =
            wordOf<MuteState>(outputSettings.output(output).atte_mute) == MuteState::Mute;
        writeAttenuatorLocked(output, stored ? 1 : 0);
    }
}

// Sends the held level with a mute that is on if the argument or the device mute asks for it. A
// level that is no number goes out as 0 dB and is only logged; the level row of outputReaches is
// what replaces the stored text.
void SystemControl::writeAttenuatorLocked(int output, int mute) {
    if (OutputHandle* dsp = readyDsp()) {
        // The level as stored, decimals and all.
        StoredNumbers numbers;
        const float level =
            numbers.decimal(outputSettings.output(output).atte_level, 0.0f, "atte_level");
        if (!numbers.ok())
            LOG_DEBUG("parse error: %s", numbers.errors().c_str());
        dsp->SetAttenuator(output, level, mute || outputSettings.deviceMute ? 1 : 0);
    }
}

// Sends the limiter straight to the DSP and keeps no copy, so no StoredChange is made and
// OutputAdjustmentsInit does not bring it back. The result is 0 whether or not anything was
// written.
int SystemControl::SetOutputLimiter(int output, float dB) {
    if (!validOutput(output))
        return 0;
    LOG_DEBUG("SetOutputLimiter gain: %lf", dB);
    if (!inRange(dB, kMinLimiterDb, 0.0f))
        return 0;
    if (OutputHandle* dsp = readyDsp())
        dsp->SetLimiter(output, dB);
    return 0;
}

// Brings the DSP into line with the held settings: for each output the stereo mode first, then the
// rows of the output table, then its bands. The result is 1 even when no DSP was ready.
int SystemControl::OutputAdjustmentsInit() {
    LOG_INFO("init output ajustments");
    for (int output = 0; output < kOutputCount; ++output) {
        // Locked anew for each output, so a setter waiting on the mutex can get in between two
        // outputs.
        std::lock_guard<std::mutex> lock(settingsMutex);
        OutputHandle* dsp = readyDsp();
        // A DSP that is no longer ready ends the loop, and the outputs after this one are not
        // written.
        if (!dsp)
            break;
        const bool stereo =
            wordOf<ChannelMode>(inputSettings.get(output).input_mode) == ChannelMode::Stereo;
        dsp->SetStereoMode(output, stereo ? 1 : 0);
        StoredNumbers numbers;
        for (const OutputReach& reach : outputReaches())
            reach.how(*this, *dsp, output, numbers);
        for (int band = 0; band < kEqBandsPerOutput; ++band) {
            // Unlike reachBand, this runs the rows for every field, changed or not.
            for (const BandReach& reach : bandReaches()) {
                if (reach.how)
                    reach.how(*this, *dsp, output, band, numbers);
            }
        }
        // One log line for each output gathers the unreadable texts of its filters, delay, level
        // and bands.
        if (!numbers.ok())
            LOG_INFO(
                "failed to OutputAdjustmentsInit, %s",
                ("output " + std::to_string(output + 1) + ": not a number: " + numbers.errors())
                    .c_str());
    }
    return 1;
}

void SystemControl::LoadOutputSettings() {
    outputSettings.load(Sqlite3Base::GetInstance());
}

OutputSetting SystemControl::GetOutputSetting(int output) {
    return outputSettings.output(output);
}

std::vector<OutputSetting> SystemControl::GetOutputSettings() {
    return outputSettings.outputs.get();
}

OtherOutputSetting SystemControl::GetOtherOutputSetting(int output) {
    return outputSettings.otherOutput(output);
}

std::vector<OtherOutputSetting> SystemControl::GetOtherOutputSettings() {
    return outputSettings.otherOutputs.get();
}

std::vector<std::string> SystemControl::TurnOnOutputGroups() {
    return outputSettings.turnOnGroups();
}
