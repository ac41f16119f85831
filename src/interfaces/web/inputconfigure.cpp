#include "interfaces/web/inputconfigure.h"

#include <string>
#include <vector>

#include <cjson/cJSON.h>

#include "control/systemcontrol.h"
#include "foundation/logging.h"

namespace {

constexpr int kAnalogInputs = 4;

std::string key(const char* prefix, size_t index) {
    return prefix + std::to_string(index);
}

}  // namespace

int InputConfigure::GetConfigure(cJSON* response) {
    SystemControl& hub = SystemControl::getInstance();
    LOG_DEBUG("-------->update input info");
    std::string dante;
    std::vector<InputSetting> inputs;
    hub.withRecords([&] {
        dante = hub.dantePlugged;
        inputs = hub.inputs;
    });
    addType(response, "input_settings");
    cJSON_AddStringToObject(response, "dante", dante.c_str());
    if (!addLoginStatus(response))
        return -1;

    cJSON* gain = cJSON_AddObjectToObject(response, "gain");
    cJSON* mode = cJSON_AddObjectToObject(response, "mode");
    cJSON* analogType = cJSON_AddObjectToObject(response, "analogtype");
    cJSON* mute = cJSON_AddObjectToObject(response, "mute");
    cJSON* phantom = cJSON_AddObjectToObject(response, "phantom_power");
    cJSON* signal = cJSON_AddObjectToObject(response, "signal");
    for (size_t i = 0; i < inputs.size(); ++i) {
        cJSON_AddStringToObject(gain, key("ch", i).c_str(),
                                beforeDot(inputs[i].input_gain).c_str());
        if (i % 2 == 0)
            cJSON_AddStringToObject(mode, key("g", i / 2).c_str(), inputs[i].input_mode.c_str());
        if (i < kAnalogInputs)
            cJSON_AddStringToObject(analogType, key("ch", i).c_str(),
                                    inputs[i].analog_type.c_str());
        cJSON_AddStringToObject(mute, key("ch", i).c_str(), inputs[i].mute.c_str());
        if (i < kAnalogInputs)
            cJSON_AddStringToObject(phantom, key("ch", i).c_str(), inputs[i].phantom_power.c_str());
        cJSON_AddNumberToObject(signal, key("ch", i).c_str(),
                                hub.GetInputSignalState(static_cast<unsigned>(i)));
    }
    return 0;
}
