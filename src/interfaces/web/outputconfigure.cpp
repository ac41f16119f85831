#include "interfaces/web/outputconfigure.h"

#include <string>
#include <vector>

#include <cjson/cJSON.h>

#include "control/systemcontrol.h"
#include "foundation/textnumber.h"

namespace {

// The stored delay in whole milliseconds ("12.500000" is 12); 0 when it is no number.
std::string shownDelay(const std::string& stored) {
    int delay = 0;
    parseLeadingInt(stored, delay);
    return std::to_string(delay);
}

void addFilter(cJSON* output, const char* name, const std::string& enabled, const std::string& freq,
               const std::string& slope) {
    cJSON* filter = cJSON_AddObjectToObject(output, name);
    cJSON_AddStringToObject(filter, "enable", enabled.c_str());
    cJSON_AddStringToObject(filter, "freq", freq.c_str());
    cJSON_AddStringToObject(filter, "slope", slope.c_str());
}

}  // namespace

int OutputConfigure::GetConfigure(cJSON* response) {
    SystemControl& hub = SystemControl::getInstance();
    std::string dante, danteCard, ampMode;
    std::vector<OutputSetting> outputs;
    hub.withRecords([&] {
        dante = hub.dantePlugged;
        danteCard = hub.danteCard;
        ampMode = hub.ampMode;
        outputs = hub.outputs;
    });
    cJSON_AddStringToObject(response, "dante", dante.c_str());
    cJSON_AddStringToObject(response, "ampmode", ampMode.c_str());
    cJSON_AddStringToObject(response, "dante_version", danteCard.c_str());
    addType(response, "output_settings");
    if (!addLoginStatus(response))
        return -1;

    for (size_t o = 0; o < outputs.size(); ++o) {
        const OutputSetting& setting = outputs[o];
        cJSON* output = cJSON_AddObjectToObject(response, ("output" + std::to_string(o)).c_str());
        cJSON_AddStringToObject(output, "delay", shownDelay(setting.delay).c_str());
        addFilter(output, "hpbf", setting.h_enabled, setting.h_freq, setting.h_slope);
        addFilter(output, "lpbf", setting.l_enabled, setting.l_freq, setting.l_slope);
        cJSON* eq = cJSON_AddObjectToObject(output, "eq");
        for (size_t b = 0; b < setting.bands.size(); ++b) {
            const EqBandSetting& band = setting.bands[b];
            cJSON* item = cJSON_AddObjectToObject(eq, ("band" + std::to_string(b)).c_str());
            cJSON_AddStringToObject(item, "enable", band.enabled.c_str());
            cJSON_AddStringToObject(item, "freq", band.freq.c_str());
            cJSON_AddStringToObject(item, "qratio", band.quratio.c_str());
            cJSON_AddStringToObject(item, "gain", band.gain.c_str());
        }
        cJSON* atte = cJSON_AddObjectToObject(output, "atte");
        cJSON_AddStringToObject(atte, "level", setting.atte_level.c_str());
        cJSON_AddStringToObject(atte, "mute", setting.atte_mute.c_str());
    }
    return 0;
}
