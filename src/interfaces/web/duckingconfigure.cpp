#include "interfaces/web/duckingconfigure.h"

#include <optional>
#include <string>
#include <vector>

#include <cjson/cJSON.h>

#include "control/ask.h"
#include "control/duckingsettings.h"
#include "foundation/logging.h"
#include "foundation/printabletext.h"
#include "foundation/settingtables.h"
#include "foundation/settingwords.h"
#include "foundation/textnumber.h"
#include "interfaces/text/audiochannels.h"
#include "interfaces/web/putmembers.h"

namespace {

using Field = SettingField<DuckingSetting>;

constexpr const char* kDuckingSettingsGroup = "ducking_settings";

// The other ports are shown the put's text of these, the number the hub took of the others.
constexpr std::string DuckingSetting::*kLinesShowPutText[] = {&DuckingSetting::attack_time,
                                                              &DuckingSetting::release_time};

bool lineShowsPutText(const Field& field) {
    for (const auto member : kLinesShowPutText) {
        if (field.access.isText(member))
            return true;
    }
    return false;
}

// The stored text as the page shows it. A field shown negated shows its default for an empty
// text or one that is not a number.
std::string shownText(const Field& field, const std::string& stored) {
    if (!field.negated)
        return stored;
    int number = 0;
    parseLeadingInt(field.defaultText.at(0), number);
    const std::string fallback = std::to_string(field.shown(number));
    if (stored.empty())
        return fallback;
    if (!parseLeadingInt(stored, number)) {
        LOG_ERROR("Ducking threshold error: %s", stored.c_str());
        return fallback;
    }
    return std::to_string(field.shown(number));
}

void addMember(cJSON* input, const Field& field, const DuckingSetting& setting) {
    cJSON_AddStringToObject(input, field.webKey,
                            shownText(field, field.access.get(setting)).c_str());
}

}  // namespace

int DuckingConfigure::GetConfigure(cJSON* response) {
    const DeviceState device = faces.device.GetDeviceState();
    const std::string& dante = device.dantePlugged;
    const std::string& danteCard = device.danteCard;
    const std::vector<DuckingSetting> duckings = faces.ducking.GetDuckingSettings();
    cJSON_AddStringToObject(response, "dante", dante.c_str());
    cJSON_AddStringToObject(response, "dante_version", danteCard.c_str());
    addType(response, "ducking_settings");
    if (!addLoginStatus(response))
        return -1;
    // The page lists the depth first, then the others in the table's order.
    const RecordTable<DuckingSetting>& table = recordTable<DuckingSetting>();
    const Field* depth = table.find(&DuckingSetting::depth);
    for (size_t i = 0; i < duckings.size(); ++i) {
        cJSON* input = cJSON_AddObjectToObject(response, ("input" + std::to_string(i + 1)).c_str());
        addMember(input, *depth, duckings[i]);
        for (const Field& field : table.fields) {
            if (field.webKey && &field != depth)
                addMember(input, field, duckings[i]);
        }
    }
    return 0;
}

int DuckingConfigure::SetConfigure(cJSON* request, cJSON* response) {
    // The token of a login with the factory credentials changes nothing: only a logged-in web
    // user may.
    if (!webUserLoggedIn())
        return 0;
    const Field& source = *recordTable<DuckingSetting>().find(&DuckingSetting::enabled);
    for (int i = 0; i < kAudioChannels; ++i) {
        const cJSON* input = PutObject(request, "input" + std::to_string(i + 1));
        if (!input)
            continue;
        LOG_DEBUG("Input:%d", i);
        const DuckingSetting stored = faces.ducking.GetDuckingSetting(i);
        const bool stereo =
            wordOf<ChannelMode>(faces.inputs.GetInputSetting(i).input_mode) == ChannelMode::Stereo;
        // What the hub stored is shown for the input, or for both of its stereo pair.
        const auto ask = [&](Ask& asked, const Field& field, const std::string& value) {
            for (const int member : pairTargets(i, stereo))
                asked.line(field, member, value);
        };

        std::string text;
        if (PutText(input, source.webKey, text) && text != stored.enabled) {
            LOG_DEBUG("    enabled: %s", LogExcerpt(text).c_str());
            if (const std::optional<FilterSwitch> word = wordOf<FilterSwitch>(text)) {
                Ask asked(feed, Show::Always);
                ask(asked, source, text);
                if (faces.ducking.SetDuckingEnable(i, word == FilterSwitch::Enable, 0) ==
                    kNotStored)
                    return answerNotStored(response, kDuckingSettingsGroup);
            }
        }
        for (const DuckingSettings::Parameter& parameter : DuckingSettings::parameters()) {
            const Field& field = *parameter.field;
            if (!field.webKey || !PutText(input, field.webKey, text))
                continue;
            const std::string present = field.access.get(stored);
            LOG_DEBUG("current %s: %s, new: %s.", field.webKey, present.c_str(),
                      LogExcerpt(text).c_str());
            const int value = field.stored(PutWholeNumber(text));
            // A field the page shows otherwise than stored is compared by its number, the
            // others by their text.
            if (field.negated) {
                int number = 0;
                if (parseLeadingInt(present, number) && number == value)
                    continue;
            } else if (text == present) {
                continue;
            }
            Ask asked(feed, Show::WhenChanged);
            ask(asked, field, lineShowsPutText(field) ? text : std::to_string(value));
            if (faces.ducking.SetDuckingParameter(i, field.column, value, 0) == kNotStored)
                return answerNotStored(response, kDuckingSettingsGroup);
        }
    }
    return 0;
}
