/*
 * Runs a firmware update inside the request: check the name, check the boot flag, install, tell
 * the pages, restart. Both refusals return before the upgrading mark and the power are touched, so
 * the device carries on as it was.
 */
#include "interfaces/web/firmwareupdateconfigure.h"

#include <unistd.h>

#include <string>

#include <cjson/cJSON.h>

#include "control/constants.h"
#include "control/plainfilename.h"
#include "foundation/logging.h"
#include "foundation/printabletext.h"
#include "interfaces/web/constants.h"
#include "interfaces/web/jsontext.h"
#include "interfaces/web/wshandle.h"

namespace {

constexpr int kUpdateRefused = 1000;

}  // namespace

int FirmwareUpdateConfigure::GetConfigure(cJSON*) {
    return 0;
}

int FirmwareUpdateConfigure::SetConfigure(cJSON* request, cJSON* response) {
    const std::string name = requiredText(request, "firmware-name");
    // Tested before the name is joined to kUploadDir for the unlink below, or handed to the
    // update.
    if (!isPlainFileName(name)) {
        LOG_ERROR("firmware name refused: %s", LogExcerpt(name).c_str());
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

    // The mark is set before the power call and stays set through a successful update; only a
    // failure clears it.
    faces.device.SetUpgrading(1);
    faces.standby.powerControlInterface(0);
    const int result = faces.device.firmwareUpdate(name);
    cJSON_AddNumberToObject(response, "status", result == 0 ? kUpdateSucceeded : kUpdateFailed);
    cJSON_AddStringToObject(response, "type", "firmware_update");
    // Sent before the restart, which ends the connections, and only once status and type are both
    // in the response.
    WSHandle::getInstance().BroadcastMessage(jsonText(response));
    // A failed update restarts the device too: it starts again on the firmware it has, from
    // the power-off the update began with.
    if (result != 0)
        faces.device.SetUpgrading(0);
    if (faces.standby.rebootDevice() != 0)
        LOG_ERROR("restart after the firmware update failed");
    return 0;
}
