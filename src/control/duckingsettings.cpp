/*
 * Keeps the inputs' ducking records and turns requested values into entries of a StoredChange that
 * the caller goes on to store. Two static lists, built on first use, tie each record field to its
 * column and to the function that hands its value to the ducking process. Readers work under the
 * records' lock or on a copy, so none of them holds a reference into the vector.
 */
#include "control/duckingsettings.h"

#include "control/duckingprocess.h"
#include "control/outputhandle.h"
#include "foundation/settingtables.h"
#include "foundation/settingwords.h"

namespace {

// A microphone input's level sits 14 dB above a line input's for the same sound.
constexpr int kMicrophoneOffsetDb = 14;

// The stored threshold is in dB and is shifted before the conversion to linear: -40 becomes -26 dB
// for a microphone input and stays -40 for a line input.
void reachAttackThreshold(const DuckingSettings::Target& target) {
    target.process.SetAttackThreshold(
        target.input, OutputHandle::DbToLinear(static_cast<float>(target.value) +
                                               (target.microphone ? kMicrophoneOffsetDb : 0)));
}

}  // namespace

bool DuckingSettings::validInput(int input) {
    return input >= 0 && input < kInputs;
}

const std::vector<DuckingSettings::Reach>& DuckingSettings::reaches() {
    static const std::vector<Reach> list = {
        // Its setter tells the process whether any input is a source.
        {{&DuckingSetting::enabled}, nullptr},
        {{&DuckingSetting::threshold}, &reachAttackThreshold},
        // The process reads them at each of its steps.
        {{&DuckingSetting::depth, &DuckingSetting::attack_time, &DuckingSetting::release_time},
         nullptr},
    };
    return list;
}

const std::vector<DuckingSettings::Parameter>& DuckingSettings::parameters() {
    // The entries point into the record table's fields, so that table must stay in place as long
    // as this list is used.
    static const std::vector<Parameter> list = [] {
        std::vector<Parameter> built;
        for (const auto& field : recordTable<DuckingSetting>().fields) {
            if (field.access.isText(&DuckingSetting::enabled))
                continue;
            Parameter parameter{&field, nullptr};
            // Depth and the two times match an entry without a function, so their reach stays null
            // and callers must test it.
            for (const Reach* reach : Reach::of(reaches(), {field.access.text()}))
                parameter.reach = reach->how;
            built.push_back(parameter);
        }
        return built;
    }();
    return list;
}

const DuckingSettings::Parameter* DuckingSettings::parameter(const std::string& column) {
    for (const Parameter& candidate : parameters()) {
        if (column == candidate.field->column)
            return &candidate;
    }
    return nullptr;
}

// Before the records are loaded, each input gets the empty record too.
DuckingSetting DuckingSettings::get(int input) const {
    return records.read([input](const std::vector<DuckingSetting>& all) {
        return input >= 0 && static_cast<size_t>(input) < all.size()
                   ? all[static_cast<size_t>(input)]
                   : DuckingSetting{};
    });
}

bool DuckingSettings::anySource() const {
    return records.read([](const std::vector<DuckingSetting>& all) {
        for (const DuckingSetting& setting : all) {
            if (wordOf<FilterSwitch>(setting.enabled) == FilterSwitch::Enable)
                return true;
        }
        return false;
    });
}

// Targets must index loaded records, as they are not checked here. With inputs 0 and 1 holding
// "10" and "20", an unforced "20" adds and returns input 0 alone; an empty result means nothing
// was added.
std::vector<int> DuckingSettings::change(StoredChange& change, const std::vector<int>& targets,
                                         std::string DuckingSetting::*field,
                                         const std::string& text, bool force) {
    const std::vector<DuckingSetting> present = records.get();
    std::vector<int> reached;
    for (const int t : targets) {
        if (present[static_cast<size_t>(t)].*field != text || force) {
            change.set(records, t, field, text);
            reached.push_back(t);
        }
    }
    return reached;
}

// Covers the source switch as well as the parameters, and needs all six records loaded.
void DuckingSettings::changeToDefaults(StoredChange& change) {
    const std::vector<DuckingSetting> present = records.get();
    for (int input = 0; input < kInputs; ++input) {
        for (const auto& field : recordTable<DuckingSetting>().fields) {
            const std::string text = field.defaultText.at(input);
            if (field.access.get(present[static_cast<size_t>(input)]) != text)
                change.set(records, input, field.access.text(), text);
        }
    }
}
