#pragma once

#include "interfaces/web/configure.h"

// The web command "heartbeat_request": a page asks whether the device still answers.
class HeartbeatRequestConfigure : public Configure {
public:
    using Configure::Configure;

    // Adds nothing: 0.
    int GetConfigure(cJSON* response) override;
    // Answers "type" "heartbeat_request" and "status" 200: 0.
    int SetConfigure(cJSON* request, cJSON* response) override;
};
