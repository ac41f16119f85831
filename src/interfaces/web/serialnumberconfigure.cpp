/*
 * Checks the number, writes it and reads it back, so that the hub holds what was really stored.
 */
#include "interfaces/web/serialnumberconfigure.h"

#include <cjson/cJSON.h>

#include "foundation/constants.h"
#include "foundation/logging.h"
#include "foundation/tools.h"

int SerialNumberConfigure::GetConfigure(cJSON*) {
    return 0;
}

int SerialNumberConfigure::SetConfigure(cJSON* request, cJSON*) {
    const std::string serialNumber = requiredText(request, "value");
    // A refusal is only logged: the reply shows no sign of it and nothing is written.
    if (!Tools::IsValidSerialNumber(serialNumber)) {
        LOG_ERROR("serial number refused: not 1 to %d printable characters", kSerialLength);
        return 0;
    }
    Tools::writeSerialNumber(serialNumber);
    const std::string stored = Tools::readSerialNumber();
    faces.device.UpdateSerialNumber(stored);
    return 0;
}
