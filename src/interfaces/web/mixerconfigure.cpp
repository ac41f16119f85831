#include "interfaces/web/mixerconfigure.h"

#include <string>
#include <vector>

#include <cjson/cJSON.h>

#include "control/systemcontrol.h"

namespace {

constexpr size_t kMixerOutputs = 6;

}  // namespace

int MixerConfigure::GetConfigure(cJSON* response) {
    SystemControl& hub = SystemControl::getInstance();
    std::string dante, danteCard, ampMode;
    std::vector<MixerSetting> mixers;
    hub.withRecords([&] {
        dante = hub.dantePlugged;
        danteCard = hub.danteCard;
        ampMode = hub.ampMode;
        mixers = hub.mixers;
    });
    addType(response, "mixer_settings");
    cJSON_AddStringToObject(response, "dante", dante.c_str());
    cJSON_AddStringToObject(response, "dante_version", danteCard.c_str());
    cJSON_AddStringToObject(response, "ampmode", ampMode.c_str());
    if (!addLoginStatus(response))
        return -1;

    cJSON* matrix = cJSON_AddObjectToObject(response, "mixer_settings");
    for (size_t o = 0; o < kMixerOutputs; ++o) {
        cJSON* output = cJSON_AddObjectToObject(matrix, ("chout" + std::to_string(o + 1)).c_str());
        if (o >= mixers.size())
            continue;
        const MixerSetting& mixer = mixers[o];
        for (size_t i = 0; i < mixer.gain_in.size() && i < mixer.mute_in.size(); ++i) {
            cJSON* input =
                cJSON_AddObjectToObject(output, ("chin" + std::to_string(i + 1)).c_str());
            cJSON_AddStringToObject(input, "gain", beforeDot(mixer.gain_in[i]).c_str());
            cJSON_AddStringToObject(input, "mute", mixer.mute_in[i].c_str());
        }
    }
    return 0;
}
