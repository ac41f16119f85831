#pragma once

#include "interfaces/web/configure.h"

// The web settings group "mixer_settings": the 6 x 6 matrix of the six inputs into the six mixer
// outputs, each crosspoint a gain and a mute. A put changes the crosspoints whose values differ
// from the stored ones, through the hub's mixer setters, persists and announces each.
class MixerConfigure : public Configure {
public:
    using Configure::Configure;

    int GetConfigure(cJSON* response) override;
    int SetConfigure(cJSON* request, cJSON* response) override;
};
