#include "interfaces/web/duckingconfigure.h"

#include <string>
#include <vector>

#include <cjson/cJSON.h>

#include "control/systemcontrol.h"
#include "foundation/logging.h"
#include "foundation/textnumber.h"

namespace {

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

}  // namespace

int DuckingConfigure::GetConfigure(cJSON* response) {
    SystemControl& hub = SystemControl::getInstance();
    std::string dante, danteCard;
    std::vector<DuckingSetting> duckings;
    hub.withRecords([&] {
        dante = hub.dantePlugged;
        danteCard = hub.danteCard;
        duckings = hub.duckings;
    });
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
