/*
 * Answers a power query from the hub's DSP state; the asked word decides whether there is an
 * answer, not what it says.
 */
#include "interfaces/web/poweronconfigure.h"

#include <unistd.h>

#include <string>

#include <cjson/cJSON.h>

#include "interfaces/web/constants.h"

namespace {

constexpr int kPowerStateAnswer = 701;

}  // namespace

int PoweronConfigure::GetConfigure(cJSON*) {
    return 0;
}

int PoweronConfigure::SetConfigure(cJSON* request, cJSON* response) {
    const std::string asked = requiredText(request, "status");
    // Tested before the word is checked, so while the file exists any word is echoed.
    if (access(kPowerProtectLock, F_OK) == 0) {
        cJSON_AddStringToObject(response, "status", asked.c_str());
        cJSON_AddStringToObject(response, "type", "power_status");
        return 0;
    }
    if (asked != "poweron" && asked != "poweroff")
        return 0;
    cJSON_AddNumberToObject(response, "codeValue", kPowerStateAnswer);
    // Asking "poweroff" while the DSP is ready answers "poweron".
    cJSON_AddStringToObject(response, "status", faces.device.IsDspReady() ? "poweron" : "poweroff");
    cJSON_AddStringToObject(response, "type", "power_status");
    return 0;
}
