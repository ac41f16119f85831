#include "interfaces/web/firmwareupdateconfigure.h"

#include <unistd.h>

#include <memory>
#include <string>

#include <cjson/cJSON.h>

#include "control/constants.h"
#include "control/plainfilename.h"
#include "control/systemcontrol.h"
#include "foundation/logging.h"
#include "interfaces/web/constants.h"
#include "interfaces/web/wshandle.h"

namespace {

constexpr int kUpdateRefused = 1000;
// The web page's "error" of a failed upgrade script.
constexpr int kScriptError = 602;

struct TextDeleter {
    void operator()(char* text) const { cJSON_free(text); }
};

void answer(cJSON* response, int status) {
    cJSON_AddNumberToObject(response, "status", status);
    if (status == kUpdateFailed)
        cJSON_AddNumberToObject(response, "error", kScriptError);
    cJSON_AddStringToObject(response, "type", "firmware_update");
}

}  // namespace

int FirmwareUpdateConfigure::GetConfigure(cJSON*) {
    return 0;
}

int FirmwareUpdateConfigure::SetConfigure(cJSON* request, cJSON* response) {
    const cJSON* item = cJSON_GetObjectItemCaseSensitive(request, "firmware-name");
    if (!cJSON_IsString(item))
        return -1;
    const std::string name = item->valuestring;
    if (!isPlainFileName(name)) {
        LOG_ERROR("firmware name refused: %s", name.c_str());
        cJSON_AddNumberToObject(response, "status", kUpdateFailed);
        cJSON_AddStringToObject(response, "type", "firmware_update");
        return 0;
    }
    if (access(kBootFlagFile, F_OK) == 0) {
        cJSON_AddStringToObject(response, "type", "firmware_update");
        cJSON_AddNumberToObject(response, "status", kUpdateRefused);
        unlink((std::string(kUploadDir) + name).c_str());
        return 0;
    }

    SystemControl& hub = SystemControl::getInstance();
    hub.SetUpgrading(1);
    hub.powerControlInterface(0);
    const int result = hub.firmwareUpdate(name);
    answer(response, result == 0 ? kUpdateSucceeded : kUpdateFailed);
    const std::unique_ptr<char, TextDeleter> text(cJSON_PrintUnformatted(response));
    if (text)
        WSHandle::getInstance().BroadcastMessage(text.get());
    if (result != 0) {
        hub.SetUpgrading(0);
        return 0;
    }
    hub.rebootDevice();
    return 0;
}
