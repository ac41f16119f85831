#pragma once

#include "interfaces/web/configure.h"

// The web command "eq_settings", kept for the web pages: it does nothing.
class EqSettingsConfigure : public Configure {
public:
    using Configure::Configure;

    int GetConfigure(cJSON* response) override;
    int SetConfigure(cJSON* request, cJSON* response) override;
};
