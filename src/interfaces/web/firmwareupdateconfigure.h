#pragma once

#include "interfaces/web/configure.h"

// The web command "firmware_update": installs the firmware file the page uploaded into "/tmp/"
// and restarts the device.
class FirmwareUpdateConfigure : public Configure {
public:
    using Configure::Configure;

    // Adds nothing: 0.
    int GetConfigure(cJSON* response) override;
    // "firmware-name" (required) names the uploaded file. The answer ("status" 800, or 801 when
    // the update failed) also goes to every web page before the device restarts, whatever the
    // result. While the boot-flag file exists the upload is removed and the answer is 1000.
    int SetConfigure(cJSON* request, cJSON* response) override;
};
