#pragma once

#include "interfaces/web/configure.h"

// The web settings group "system_settings". Placeholder until the web command classes land: only
// its read exists; a put changes nothing and is answered with the group's state.
class SystemConfigure : public Configure {
public:
    int GetConfigure(cJSON* response) override;
    int SetConfigure(cJSON*, cJSON*) override { return 0; }
};
