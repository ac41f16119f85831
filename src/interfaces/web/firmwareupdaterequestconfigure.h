#pragma once

#include "interfaces/web/configure.h"

// The web command "firmware_update_request": clears earlier uploads away and tells the page it
// may upload the firmware file.
class FirmwareUpdateRequestConfigure : public Configure {
public:
    using Configure::Configure;

    // Adds nothing: 0.
    int GetConfigure(cJSON* response) override;
    // "type" "firmware_update_request", "status" 1000: 0.
    int SetConfigure(cJSON* request, cJSON* response) override;
};
