#pragma once

#include "interfaces/web/configure.h"

// The web command "firmware_update": installs the firmware file the page uploaded into "/tmp/"
// and restarts the device.
class FirmwareUpdateConfigure : public Configure {
public:
    // Adds nothing: 0.
    int GetConfigure(cJSON* response) override;
    // "firmware-name" names the uploaded file. The answer ("status" 800, or 801 with the
    // reason's "error" when the update failed) also goes to every web page before the restart;
    // a failed update restarts nothing and leaves the unit free to power on. While the
    // boot-flag file exists the upload is removed and the answer is 1000. -1 without a name.
    int SetConfigure(cJSON* request, cJSON* response) override;
};
