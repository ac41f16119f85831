#include "interfaces/web/otheroutputconfigure.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include <cjson/cJSON.h>

#include "control/systemcontrol.h"
#include "foundation/logging.h"

namespace {

std::string key(const char* prefix, size_t index) {
    return prefix + std::to_string(index);
}

// The stored gain in whole dB, truncated.
std::string shownGain(const std::string& stored) {
    char* end = nullptr;
    errno = 0;
    const double gain = strtod(stored.c_str(), &end);
    if (end == stored.c_str() || errno == ERANGE || !(gain > -1e9 && gain < 1e9)) {
        LOG_ERROR("gain error");
        return stored.substr(0, stored.find('.'));
    }
    return std::to_string(static_cast<int>(gain));
}

}  // namespace

int OtherOutputConfigure::GetConfigure(cJSON* response) {
    SystemControl& hub = SystemControl::getInstance();
    LOG_DEBUG("-------->update other output info");
    std::string dante, danteCard, ampMode, volc;
    std::vector<OtherOutputSetting> otherOutputs;
    std::vector<std::string> atteMutes;
    hub.withRecords([&] {
        dante = hub.dantePlugged;
        danteCard = hub.danteCard;
        ampMode = hub.ampMode;
        volc = hub.volcConnected;
        otherOutputs = hub.otherOutputs;
        for (const auto& output : hub.outputs)
            atteMutes.push_back(output.atte_mute);
    });
    addType(response, "other_output_settings");
    cJSON_AddStringToObject(response, "dante", dante.c_str());
    cJSON_AddStringToObject(response, "dante_version", danteCard.c_str());
    cJSON_AddStringToObject(response, "ampmode", ampMode.c_str());
    cJSON_AddStringToObject(response, "volc", volc.c_str());
    if (!addLoginStatus(response))
        return -1;

    cJSON* gain = cJSON_AddObjectToObject(response, "gain");
    cJSON* mode = cJSON_AddObjectToObject(response, "mode");
    cJSON* mute = cJSON_AddObjectToObject(response, "mute");
    for (size_t k = 0; k < otherOutputs.size(); ++k) {
        cJSON_AddStringToObject(gain, key("ch", k).c_str(),
                                shownGain(otherOutputs[k].output_gain).c_str());
        if (k % 2 == 0)
            cJSON_AddStringToObject(mode, key("g", k / 2).c_str(),
                                    otherOutputs[k].output_mode.c_str());
    }
    for (size_t k = 0; k < atteMutes.size(); ++k)
        cJSON_AddStringToObject(mute, key("ch", k).c_str(), atteMutes[k] == "mute" ? "on" : "off");
    return 0;
}
