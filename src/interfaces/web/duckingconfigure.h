#pragma once

#include "interfaces/web/configure.h"

// The web settings group "ducking_settings": per input, whether it is a ducking source and its
// depth, threshold, attack and release time. A put passes each member that differs from the
// stored one to the hub's ducking setter (which takes a stereo pair's both inputs itself) and
// announces it on the text connections.
class DuckingConfigure : public Configure {
public:
    using Configure::Configure;

    int GetConfigure(cJSON* response) override;
    int SetConfigure(cJSON* request, cJSON* response) override;
};
