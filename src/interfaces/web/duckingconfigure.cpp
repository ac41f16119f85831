#include "interfaces/web/duckingconfigure.h"

#include <string>
#include <vector>

#include <cjson/cJSON.h>

#include "control/systemcontrol.h"
#include "foundation/logging.h"
#include "foundation/textnumber.h"
#include "interfaces/text/apibroadcaster.h"
#include "interfaces/text/audiochannels.h"
#include "interfaces/web/putmembers.h"

namespace {

constexpr const char* kDuckingSettingsGroup = "ducking_settings";

constexpr const char* kDefaultDepth = "-20";

// The web page shows the depth negated: "20" is "-20"; zero and negative depths stay.
std::string shownDepth(const std::string& stored) {
    if (stored.empty())
        return kDefaultDepth;
    int depth = 0;
    if (!parseLeadingInt(stored, depth)) {
        LOG_ERROR("Ducking threshold error: %s", stored.c_str());
        return kDefaultDepth;
    }
    return std::to_string(depth > 0 ? -depth : depth);
}

// A numeric member of an input: its stored field, the hub's setter and the word of the text
// command's line that announces it.
struct DuckingMember {
    const char* key;
    std::string DuckingSetting::*field;
    int (SystemControl::*setter)(int input, int value, int force);
    const char* word;
    // The depth is compared as a number and its sign is dropped; the others are compared as
    // text.
    bool depth;
    // The line shows the put's text rather than the number read from it.
    bool lineShowsText;
};

const DuckingMember kMembers[] = {
    {"depth", &DuckingSetting::depth, &SystemControl::SetDuckingDepth, "DuckingDepth", true, false},
    {"threshold", &DuckingSetting::threshold, &SystemControl::SetDuckingThreshold,
     "DuckingThreshold", false, false},
    {"attack_time", &DuckingSetting::attack_time, &SystemControl::SetDuckingAttackTime,
     "DuckingAttack", false, true},
    {"release_time", &DuckingSetting::release_time, &SystemControl::SetDuckingReleaseTime,
     "DuckingRelease", false, true},
};

}  // namespace

int DuckingConfigure::GetConfigure(cJSON* response) {
    SystemControl& hub = SystemControl::getInstance();
    const DeviceState device = hub.GetDeviceState();
    const std::string& dante = device.dantePlugged;
    const std::string& danteCard = device.danteCard;
    std::vector<DuckingSetting> duckings;
    hub.withRecords([&] { duckings = hub.duckings; });
    cJSON_AddStringToObject(response, "dante", dante.c_str());
    cJSON_AddStringToObject(response, "dante_version", danteCard.c_str());
    addType(response, "ducking_settings");
    if (!addLoginStatus(response))
        return -1;
    for (size_t i = 0; i < duckings.size(); ++i) {
        const DuckingSetting& ducking = duckings[i];
        cJSON* input = cJSON_AddObjectToObject(response, ("input" + std::to_string(i + 1)).c_str());
        cJSON_AddStringToObject(input, "depth", shownDepth(ducking.depth).c_str());
        cJSON_AddStringToObject(input, "enable", ducking.enabled.c_str());
        cJSON_AddStringToObject(input, "threshold", ducking.threshold.c_str());
        cJSON_AddStringToObject(input, "attack_time", ducking.attack_time.c_str());
        cJSON_AddStringToObject(input, "release_time", ducking.release_time.c_str());
    }
    return 0;
}

int DuckingConfigure::SetConfigure(cJSON* request, cJSON* response) {
    // The token of a login with the factory credentials changes nothing: only a logged-in web
    // user may.
    if (!webUserLoggedIn())
        return 0;
    SystemControl& hub = SystemControl::getInstance();
    for (int i = 0; i < kAudioChannels; ++i) {
        const cJSON* input = PutObject(request, "input" + std::to_string(i + 1));
        if (!input)
            continue;
        LOG_DEBUG("Input:%d", i);
        DuckingSetting stored;
        bool stereo = false;
        hub.withRecords([&] {
            stored = hub.duckings[static_cast<size_t>(i)];
            stereo = hub.inputs[static_cast<size_t>(i)].input_mode == "stereo";
        });
        // What the hub stored is announced for the input, or for both of its stereo pair.
        const auto announce = [&](const char* word, const std::string& value) {
            for (const int member : pairTargets(i, stereo))
                broadcaster->broadcast("%s %d %s\r\n", word, member + 1, value.c_str());
        };

        std::string text;
        if (PutText(input, "enable", text) && text != stored.enabled) {
            LOG_DEBUG("    enabled: %s", text.c_str());
            if (text == "enable" || text == "disable") {
                if (hub.SetDuckingEnable(i, text == "enable", 0) == SystemControl::kNotStored)
                    return answerNotStored(response, kDuckingSettingsGroup);
                announce("DuckingEnabled", text == "enable" ? "1" : "0");
            }
        }
        for (const DuckingMember& member : kMembers) {
            if (!PutText(input, member.key, text))
                continue;
            LOG_DEBUG("current %s: %s, new: %s.", member.key, (stored.*member.field).c_str(),
                      text.c_str());
            int value = PutWholeNumber(text);
            if (member.depth) {
                // An attenuation: a negative depth must never boost the input.
                value = value < 0 ? -value : value;
                int present = 0;
                if (parseLeadingInt(stored.*member.field, present) && present == value)
                    continue;
            } else if (text == stored.*member.field) {
                continue;
            }
            const int result = (hub.*member.setter)(i, value, 0);
            if (result == SystemControl::kNotStored)
                return answerNotStored(response, kDuckingSettingsGroup);
            if (result == 1)
                announce(member.word, member.lineShowsText ? text : std::to_string(value));
        }
    }
    return 0;
}
