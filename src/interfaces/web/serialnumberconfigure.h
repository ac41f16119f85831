#pragma once

#include <string>

#include "interfaces/web/configure.h"

// The web command "sn_info": writes the device's serial number into flash.
class SerialNumberConfigure : public Configure {
public:
    using Configure::Configure;

    // Adds nothing: 0.
    int GetConfigure(cJSON* response) override;
    // "value" (required) is written when it is a serial number the flash field takes
    // (Tools::IsValidSerialNumber), and the hub takes what flash holds afterwards; adds nothing. 0.
    int SetConfigure(cJSON* request, cJSON* response) override;
};
