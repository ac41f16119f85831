#pragma once

#include "interfaces/web/configure.h"

// The web settings group "ducking_settings". Placeholder until the web command classes land: only
// its read exists.
class DuckingConfigure : public Configure {
public:
    int GetConfigure(cJSON* response) override;
};
