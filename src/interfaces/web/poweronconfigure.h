#pragma once

#include "interfaces/web/configure.h"

// The web command "power_status": the page asks whether the amplifier is on. It never changes
// the power state.
class PoweronConfigure : public Configure {
public:
    using Configure::Configure;

    // Adds nothing: 0.
    int GetConfigure(cJSON* response) override;
    // For "status" (required) "poweron" or "poweroff": "codeValue" 701, the state and
    // "type"; while the power-protection marker exists the asked word is echoed instead. Any
    // other word adds nothing. 0.
    int SetConfigure(cJSON* request, cJSON* response) override;
};
