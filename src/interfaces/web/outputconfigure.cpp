/*
 * Turns the hub's output records into nested JSON and applies a put back onto them, output by
 * output. Both directions walk the same tables of lone numbers, filter members and band members,
 * so an entry added to one of them is shown and can be set. A put handles an output's lone numbers
 * first, then its filters, its EQ and its attenuator, and compares against a freshly read record
 * so that earlier changes count. The first store that fails ends the put, and nothing here undoes
 * the members already taken.
 */
#include "interfaces/web/outputconfigure.h"

#include <string>
#include <vector>

#include <cjson/cJSON.h>

#include "control/ask.h"
#include "control/hubfaces.h"
#include "foundation/logging.h"
#include "foundation/printabletext.h"
#include "foundation/settingtables.h"
#include "foundation/settingwords.h"
#include "foundation/textnumber.h"
#include "interfaces/text/audiochannels.h"
#include "interfaces/web/putmembers.h"

namespace {

constexpr const char* kOutputSettingsGroup = "output_settings";

// The output's numbers that a sub-command sets alone: the page shows each at the top of the
// output's object, in whole units.
std::vector<const SettingField<OutputSetting>*> loneNumbers() {
    std::vector<const SettingField<OutputSetting>*> numbers;
    // Bound by reference because the list keeps addresses: a copy made for each pass would be gone
    // when the caller uses the pointer.
    for (const SettingField<OutputSetting>& field : recordTable<OutputSetting>().fields) {
        if (field.subCommand)
            numbers.push_back(&field);
    }
    return numbers;
}

// A stored number in whole units ("12.500000" is 12); 0 when it is no number.
std::string shownWhole(const std::string& stored) {
    int whole = 0;
    parseLeadingInt(stored, whole);
    return std::to_string(whole);
}

// A member of a filter or an EQ band: the field name the hub's setter takes and the stored
// text it is compared with; its JSON key is the setting's.
template <class Record>
struct ValueMember {
    const char* field;
    std::string Record::*stored;
};

// One filter described as data: its JSON object, the hub's calls for setting a field and for
// resetting the filter, and its members. Holding the calls as pointers to members of
// OutputsControl lets one loop serve both filters, for reading and for writing.
struct Filter {
    const char* key;
    int (OutputsControl::*set)(int output, const std::string& field, const std::string& value);
    int (OutputsControl::*reset)(int output);
    Operation resetOperation;
    // The loops visit all three entries, so a filter listed with fewer would leave null pointers
    // to be used.
    ValueMember<OutputSetting> members[3];
};

// The field names are the same for both filters; the setter in the entry tells the hub which
// filter is meant. A put is applied in this order, high-pass first.
const Filter kFilters[] = {
    {"hpbf",
     &OutputsControl::SetOutputHpbf,
     &OutputsControl::SaveOutputHpf,
     Operation::HighPassReset,
     {{"enabled", &OutputSetting::h_enabled},
      {"freq", &OutputSetting::h_freq},
      {"slope", &OutputSetting::h_slope}}},
    {"lpbf",
     &OutputsControl::SetOutputLpbf,
     &OutputsControl::SaveOutputLpf,
     Operation::LowPassReset,
     {{"enabled", &OutputSetting::l_enabled},
      {"freq", &OutputSetting::l_freq},
      {"slope", &OutputSetting::l_slope}}},
};

// A band's members are applied in this order, each with its own call to the hub.
const ValueMember<EqBandSetting> kBandMembers[] = {
    {"enabled", &EqBandSetting::enabled},
    {"freq", &EqBandSetting::freq},
    {"quratio", &EqBandSetting::quratio},
    {"gain", &EqBandSetting::gain},
};

// The key and the value both come from the same pointer to member, so a text cannot end up under
// another setting's key.
template <class Record>
void addMember(cJSON* object, const ValueMember<Record>& member, const Record& setting) {
    cJSON_AddStringToObject(object, webKey(member.stored), (setting.*member.stored).c_str());
}

// Only the string "true" counts. A JSON true is no string, so PutText reports it as absent and
// nothing is reset.
bool resetAsked(const cJSON* object) {
    std::string reset;
    return PutText(object, "reset", reset) && reset == "true";
}

}  // namespace

int OutputConfigure::GetConfigure(cJSON* response) {
    const DeviceState device = faces.device.GetDeviceState();
    const std::string& dante = device.dantePlugged;
    const std::string& danteCard = device.danteCard;
    const std::string& ampMode = device.ampMode;
    const std::vector<OutputSetting> outputs = faces.outputs.GetOutputSettings();
    cJSON_AddStringToObject(response, "dante", dante.c_str());
    cJSON_AddStringToObject(response, "ampmode", ampMode.c_str());
    cJSON_AddStringToObject(response, "dante_version", danteCard.c_str());
    addType(response, "output_settings");
    // On -1 the response keeps the device members and the type, but holds no outputs.
    if (!addLoginStatus(response))
        return -1;

    // Outputs and bands are numbered from 0, as in a put, so the names shown can be sent back
    // unchanged.
    for (size_t o = 0; o < outputs.size(); ++o) {
        const OutputSetting& setting = outputs[o];
        cJSON* output = cJSON_AddObjectToObject(response, ("output" + std::to_string(o)).c_str());
        for (const SettingField<OutputSetting>* number : loneNumbers())
            cJSON_AddStringToObject(output, number->webKey,
                                    shownWhole(number->access.get(setting)).c_str());
        for (const Filter& filter : kFilters) {
            cJSON* object = cJSON_AddObjectToObject(output, filter.key);
            for (const ValueMember<OutputSetting>& member : filter.members)
                addMember(object, member, setting);
        }
        cJSON* eq = cJSON_AddObjectToObject(output, "eq");
        for (size_t b = 0; b < setting.bands.size(); ++b) {
            cJSON* item = cJSON_AddObjectToObject(eq, ("band" + std::to_string(b)).c_str());
            for (const ValueMember<EqBandSetting>& member : kBandMembers)
                addMember(item, member, setting.bands[b]);
        }
        // The level goes out as the stored text, with any fraction, unlike the lone numbers above.
        cJSON* atte = cJSON_AddObjectToObject(output, "atte");
        cJSON_AddStringToObject(atte, webKey(&OutputSetting::atte_level),
                                setting.atte_level.c_str());
        cJSON_AddStringToObject(atte, webKey(&OutputSetting::atte_mute), setting.atte_mute.c_str());
    }
    return 0;
}

int OutputConfigure::SetConfigure(cJSON* request, cJSON* response) {
    // The token of a login with the factory credentials changes nothing: only a logged-in web
    // user may.
    if (!webUserLoggedIn())
        return 0;
    for (int o = 0; o < kAudioChannels; ++o) {
        const cJSON* output = PutObject(request, "output" + std::to_string(o));
        if (!output)
            continue;
        LOG_DEBUG("Output: %d", o);
        // Counts from 1 and serves the log alone; the hub's calls take o, which counts from 0.
        const int number = o + 1;
        // Fetches the record anew at each call and returns it by value, so a comparison sees what
        // earlier members of the same put changed.
        const auto stored = [&] { return faces.outputs.GetOutputSetting(o); };
        // Shared by all the members below. PutText leaves it untouched when a member is absent, so
        // it may be used only after PutText returned true.
        std::string text;

        // Taken as its leading whole number; unchanged when that equals the stored whole.
        for (const SettingField<OutputSetting>* field : loneNumbers()) {
            if (!PutText(output, field->webKey, text))
                continue;
            int value = 0;
            int present = 0;
            // With "12.500000" stored, a put of "12.9" gives 12 on both sides and changes nothing,
            // while "13" is set. A stored text that holds no number counts as different, so the
            // put value is set. A put text without a number is logged and the next field is tried.
            if (!parseLeadingInt(text, value)) {
                LOG_ERROR("output %d %s \"%s\" refused: not a number", number, field->webKey,
                          LogExcerpt(text).c_str());
            } else if (!parseLeadingInt(field->access.get(stored()), present) || present != value) {
                Ask ask(feed, Show::WhenStored);
                // Names the whole number handed to the hub, not the text of the put.
                ask.line(*field, o, std::to_string(value));
                if (faces.outputs.SetOutputNumber(o, *field, static_cast<float>(value)) ==
                    kNotStored)
                    return answerNotStored(response, kOutputSettingsGroup);
            }
        }

        for (const Filter& filter : kFilters) {
            const cJSON* put = PutObject(output, filter.key);
            if (!put)
                continue;
            // A reset wins over the other members of the same object: they are skipped and the
            // next filter follows.
            if (resetAsked(put)) {
                Ask ask(feed, Show::WhenStored);
                ask.operation(filter.resetOperation, o);
                if ((faces.outputs.*filter.reset)(o) == kNotStored)
                    return answerNotStored(response, kOutputSettingsGroup);
                continue;
            }
            for (const ValueMember<OutputSetting>& member : filter.members) {
                // Compared as text, so another spelling of the stored number still goes to the
                // hub.
                if (!PutText(put, webKey(member.stored), text) || text == stored().*member.stored)
                    continue;
                // Each member has its own ask and store: if the slope fails, a frequency taken
                // just before stays.
                Ask ask(feed, Show::WhenStored);
                ask.line(settingOf(member.stored), o, text);
                if ((faces.outputs.*filter.set)(o, member.field, text) == kNotStored)
                    return answerNotStored(response, kOutputSettingsGroup);
            }
        }

        if (const cJSON* eq = PutObject(output, "eq")) {
            // A reset of the EQ likewise leaves the band objects of the same put unread.
            if (resetAsked(eq)) {
                Ask ask(feed, Show::WhenStored);
                ask.operation(Operation::EqReset, o);
                if (faces.outputs.ApplyOutputEq(o) == kNotStored)
                    return answerNotStored(response, kOutputSettingsGroup);
            } else {
                for (int b = 0; b < kEqBandsPerOutput; ++b) {
                    const cJSON* band = PutObject(eq, "band" + std::to_string(b));
                    if (!band)
                        continue;
                    // Notes whether a setter answered 1, so that the band goes to
                    // ApplyOutputEqBand once after its members instead of once for each.
                    bool changed = false;
                    for (const ValueMember<EqBandSetting>& member : kBandMembers) {
                        // Copied because stored() returns a temporary: a reference into its bands
                        // would dangle after this statement.
                        const std::string present =
                            stored().bands[static_cast<size_t>(b)].*member.stored;
                        if (!PutText(band, webKey(member.stored), text) || text == present)
                            continue;
                        int result = 0;
                        {
                            Ask ask(feed, Show::WhenStored);
                            // Bands are numbered through all outputs here: with five bands each,
                            // band 3 of output 2 is 2 * 5 + 3 = 13. The setter below takes output
                            // and band separately.
                            ask.line(settingOf(member.stored), o * kEqBandsPerOutput + b, text);
                            result = faces.outputs.UpdateOutputEqInfo(o, b, member.field, text);
                        }
                        if (result == kNotStored) {
                            // What the band took before stays stored: it reaches the DSP.
                            if (changed)
                                faces.outputs.ApplyOutputEqBand(o, b);
                            return answerNotStored(response, kOutputSettingsGroup);
                        }
                        // Any other answer leaves the flag as it was, so an earlier change in the
                        // band still counts.
                        changed = changed || result == 1;
                    }
                    if (changed)
                        faces.outputs.ApplyOutputEqBand(o, b);
                }
            }
        }

        if (const cJSON* atte = PutObject(output, "atte")) {
            if (PutText(atte, webKey(&OutputSetting::atte_level), text) &&
                text != stored().atte_level) {
                // Throws for a text without a whole number, which ends the put and leaves the
                // changes above in place. The ask and the setter both get this whole number.
                const int level = PutWholeNumber(text);
                Ask ask(feed, Show::WhenStored);
                ask.line(settingOf(&OutputSetting::atte_level), o, std::to_string(level));
                if (faces.outputs.SetOutputAttenuator(o, static_cast<float>(level)) == kNotStored)
                    return answerNotStored(response, kOutputSettingsGroup);
            }
            if (PutText(atte, webKey(&OutputSetting::atte_mute), text)) {
                // A word that is no mute state compares unequal to Unmute and therefore mutes.
                const int muted = wordOf<MuteState>(text) != MuteState::Unmute;
                LOG_DEBUG(muted ? "------------->mute" : "------------->unmute");
                // The mute goes to the channels that pairTargets names for the current pairing,
                // not just to the output in the put.
                const std::vector<int> members = pairTargets(o, outputPairStereo(faces.outputs, o));
                // Anything but 1 counts as not stored here, while the setters above are tested
                // against kNotStored alone.
                if (faces.outputs.SetOtherOutputMute(members, muted) != 1)
                    return answerNotStored(response, kOutputSettingsGroup);
                // Reached only after the mute was stored, so a failed store leaves the LED as it
                // was.
                faces.outputs.ShowMuteLed(o, OutputsControl::MuteLed::BothMuted, muted);
            }
        }
    }
    return 0;
}
