/*
 * Removes earlier uploads and then invites the page to send a new one; the removal comes first so
 * that it cannot delete the new file.
 */
#include "interfaces/web/firmwareupdaterequestconfigure.h"

#include <cjson/cJSON.h>

#include "foundation/logging.h"
#include "foundation/shellcommand.h"
#include "interfaces/web/constants.h"

namespace {

constexpr int kMayUpload = 1000;

}  // namespace

int FirmwareUpdateRequestConfigure::GetConfigure(cJSON*) {
    return 0;
}

int FirmwareUpdateRequestConfigure::SetConfigure(cJSON*, cJSON* response) {
    // A failed removal is only logged: the page gets the same answer.
    if (runShellCommand(kFirmwareUploadsRemove) != 0)
        LOG_ERROR("cannot remove earlier uploads: %s", kFirmwareUploadsRemove);
    cJSON_AddStringToObject(response, "type", "firmware_update_request");
    cJSON_AddNumberToObject(response, "status", kMayUpload);
    return 0;
}
