#pragma once

#include "interfaces/web/configure.h"

// The web settings group "input_settings". Placeholder until the web command classes land: only its
// read exists.
class InputConfigure : public Configure {
public:
    int GetConfigure(cJSON* response) override;
};
