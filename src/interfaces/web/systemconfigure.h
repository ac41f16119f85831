#pragma once

#include "interfaces/web/configure.h"

// The web settings group "system_settings". Placeholder until the web command classes land: only
// its read exists.
class SystemConfigure : public Configure {
public:
    int GetConfigure(cJSON* response) override;
};
