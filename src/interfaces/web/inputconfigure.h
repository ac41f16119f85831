#pragma once

#include "interfaces/web/configure.h"

// The web settings group "input_settings": gain, mute, stereo or mono pairing, analogue type and
// phantom power of the six inputs. A put is meant to carry one change: a gain or a mute ends it
// once applied; a type or phantom change runs faded, with the amplifier muted, and the
// input-change flag (which keeps the ducking process off the input states) stays set until 2 s
// after the last put. One put at a time.
class InputConfigure : public Configure {
public:
    using Configure::Configure;

    int GetConfigure(cJSON* response) override;
    int SetConfigure(cJSON* request, cJSON* response) override;
};
