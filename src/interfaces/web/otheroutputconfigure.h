#pragma once

#include "interfaces/web/configure.h"

// The web settings group "other_output_settings": volume, mute and stereo or mono pairing of the
// six output channels. A put applies only the members it carries; while the VolC accessory is
// plugged in, its knob owns the volume of the two amplifier outputs.
class OtherOutputConfigure : public Configure {
public:
    using Configure::Configure;

    int GetConfigure(cJSON* response) override;
    int SetConfigure(cJSON* request, cJSON* response) override;
};
