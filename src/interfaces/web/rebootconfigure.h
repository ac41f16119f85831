#pragma once

#include "interfaces/web/configure.h"

// The web commands "device_reboot" and "reboot": the text clients are told, then the device
// powers off and restarts.
class RebootConfigure : public Configure {
public:
    using Configure::Configure;

    // Adds nothing: 0.
    int GetConfigure(cJSON* response) override;
    // Adds nothing: 0 (if the process still runs by then).
    int SetConfigure(cJSON* request, cJSON* response) override;
};
