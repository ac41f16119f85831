/*
 * Keeps the outputs' records as texts and turns them into signal processor writes. Defaults come
 * from the record tables, stored rows replace them at load, and later edits are gathered in a
 * StoredChange together with the record they belong to. The apply functions are static and take a
 * record as an argument, so they hold no list's lock while they write. The lists start empty and
 * several accessors index them directly, so the defaults must be set first.
 */
#include "control/outputsettings.h"

#include <utility>

#include "control/constants.h"
#include "foundation/settingtables.h"

namespace {

// What a disabled band is written as.
constexpr int kFlatFreq = 20;
// The signal processor takes a Q of 1 or more, so even a flat band cannot pass 0.
constexpr int kFlatQ = 1;

// A stored whole number of a record, or its default (from the record's default row) when the
// text is none.
template <class Record>
int storedWhole(const Record& setting, std::string Record::*member, const Record& defaults,
                StoredNumbers& numbers) {
    // The result is dereferenced at once, so the member must be one its record table describes.
    const SettingField<Record>& field = *recordTable<Record>().find(member);
    int fallback = 0;
    parseLeadingInt(defaults.*member, fallback);
    return numbers.whole(setting.*member, fallback, field.column);
}

}  // namespace

// Filled by position: slope, freq and gain share one type, so swapping two would still compile and
// send the wrong numbers.
const OutputSettings::Filter OutputSettings::kHighPass{
    &OutputSetting::h_enabled, &OutputSetting::h_slope, &OutputSetting::h_freq,
    &OutputSetting::h_gain, &OutputHandle::SetHighPassFilter};
const OutputSettings::Filter OutputSettings::kLowPass{
    &OutputSetting::l_enabled, &OutputSetting::l_slope, &OutputSetting::l_freq,
    &OutputSetting::l_gain, &OutputHandle::SetLowPassFilter};

bool OutputSettings::validOutput(int output) {
    return output >= 0 && output < kOutputCount;
}

bool OutputSettings::validBand(int band) {
    return band >= 0 && band < kEqBandsPerOutput;
}

void OutputSettings::setDefaults() {
    std::vector<OutputSetting> outputDefaults = recordTable<OutputSetting>().defaultRecords();
    const std::vector<EqBandSetting> bandDefaults = recordTable<EqBandSetting>().defaultRecords();
    for (size_t k = 0; k < outputDefaults.size(); ++k) {
        // The band defaults are one flat list, five per output: output 2's band 3 is entry 2 * 5 +
        // 3 = 13.
        for (size_t band = 0; band < kEqBandsPerOutput; ++band)
            outputDefaults[k].bands.push_back(bandDefaults.at(k * kEqBandsPerOutput + band));
    }
    outputs.set(std::move(outputDefaults));
    otherOutputs.set(recordTable<OtherOutputSetting>().defaultRecords());
    // One group, its texts in the member order of OutputGroupSetting; a member added or moved
    // there shifts every value after it.
    groups.set(
        {{"0", "", "0", "0", "0", "off", "stereo", "0", "0", "off", "50", "50", "100", "0"}});
}

// The database fills copies, so neither list's lock is held during a read.
void OutputSettings::load(Sqlite3Base& db) {
    std::vector<OutputSetting> storedOutputs = outputs.get();
    db.readDspOadjTable(storedOutputs);
    outputs.set(std::move(storedOutputs));
    std::vector<OtherOutputSetting> storedOtherOutputs = otherOutputs.get();
    db.readOtherOutputTable(storedOtherOutputs);
    otherOutputs.set(std::move(storedOtherOutputs));
}

void OutputSettings::addRestored(StoredChange& change, std::vector<Sqlite3Base::RowChange> rows,
                                 const std::vector<OutputSetting>& section) {
    // The section is captured by value because the function runs later, once the rows are stored.
    // Bands have a record table of their own and are copied output by output, up to the shorter
    // list.
    change.addRows(std::move(rows), outputs, [section](std::vector<OutputSetting>& records) {
        recordTable<OutputSetting>().copyRestored(section, records);
        for (size_t k = 0; k < section.size() && k < records.size(); ++k)
            recordTable<EqBandSetting>().copyRestored(section[k].bands, records[k].bands);
    });
}

// Volumes are reset and offsets collected under one lock, so both belong to the same state; the
// offsets come back in group order.
std::vector<std::string> OutputSettings::turnOnGroups() {
    return groups.write([](std::vector<OutputGroupSetting>& records) {
        std::vector<std::string> offsets;
        for (OutputGroupSetting& group : records) {
            group.output_volume = group.turnon_volume;
            offsets.push_back(group.gain_offset);
        }
        return offsets;
    });
}

// Returns a copy; an output outside the list throws, a negative one too, as it becomes a huge
// index.
OutputSetting OutputSettings::output(int output) const {
    return outputs.read(
        [output](const std::vector<OutputSetting>& records) { return records.at(output); });
}

OtherOutputSetting OutputSettings::otherOutput(int output) const {
    return otherOutputs.read(
        [output](const std::vector<OtherOutputSetting>& records) { return records.at(output); });
}

bool OutputSettings::pairStereo(int output) const {
    // Clearing the lowest bit gives the pair's even output, whose mode speaks for both: 3 reads
    // output 2, 4 reads itself.
    return otherOutput(output & ~1).output_mode == "stereo";
}

bool OutputSettings::ampOutputsMuted() const {
    return outputs.read([](const std::vector<OutputSetting>& records) {
        return records[0].atte_mute == "mute" && records[1].atte_mute == "mute";
    });
}

void OutputSettings::addEqBandField(StoredChange& change, int output, int band,
                                    const std::string& column, const std::string& value) {
    // The function finds the band inside its output, while the row number counts bands across all
    // outputs, as the defaults do. Neither index is checked here, so callers need validOutput and
    // validBand first.
    change.setRow(
        outputs,
        [output, band](std::vector<OutputSetting>& records) -> EqBandSetting& {
            return records[static_cast<size_t>(output)].bands[static_cast<size_t>(band)];
        },
        output* kEqBandsPerOutput + band, column, value);
}

void OutputSettings::addOutputMute(StoredChange& change, int output, int mute) {
    // Both records join the same change, so the two texts stay in step.
    const std::string text = mute ? "mute" : "unmute";
    change.set(outputs, output, &OutputSetting::atte_mute, text);
    change.set(otherOutputs, output, &OtherOutputSetting::output_mute, text);
}

void OutputSettings::applyFilter(OutputHandle& dsp, int output, const OutputSetting& setting,
                                 const Filter& filter, StoredNumbers& numbers) {
    // The numbers are read even for a disabled filter, so a bad text is noted either way.
    const OutputSetting defaults = recordTable<OutputSetting>().defaultRecord(output);
    // Read in this order, so that the fields that are not numbers are named in it.
    const int freq = storedWhole(setting, filter.freq, defaults, numbers);
    const int gain = storedWhole(setting, filter.gain, defaults, numbers);
    const int slope = storedWhole(setting, filter.slope, defaults, numbers);
    (dsp.*filter.apply)(output, freq, gain, slope, setting.*filter.enabled == "enable" ? 1 : 0);
}

void OutputSettings::applyBand(OutputHandle& dsp, int output, int band,
                               const EqBandSetting& setting, StoredNumbers& numbers) {
    // Any text but "enable" counts as off, and the band's numbers are then not read or noted.
    if (setting.enabled != "enable") {
        applyFlatBand(dsp, output, band);
        return;
    }
    const EqBandSetting defaults =
        recordTable<EqBandSetting>().defaultRecord(output * kEqBandsPerOutput + band);
    dsp.SetEQ(output, band, storedWhole(setting, &EqBandSetting::freq, defaults, numbers),
              storedWhole(setting, &EqBandSetting::quratio, defaults, numbers),
              storedWhole(setting, &EqBandSetting::gain, defaults, numbers), 1);
}

void OutputSettings::applyFlatBand(OutputHandle& dsp, int output, int band) {
    dsp.SetEQ(output, band, kFlatFreq, kFlatQ, 0, 0);
}

void OutputSettings::applyResetBand(OutputHandle& dsp, int output, int band) {
    const EqBandSetting defaults =
        recordTable<EqBandSetting>().defaultRecord(output * kEqBandsPerOutput + band);
    // The defaults serve as both value and fallback, so the notes concern no stored text and are
    // dropped. The gain is 0 whatever the default row says.
    StoredNumbers numbers;
    dsp.SetEQ(output, band, storedWhole(defaults, &EqBandSetting::freq, defaults, numbers),
              storedWhole(defaults, &EqBandSetting::quratio, defaults, numbers), 0, 0);
}
