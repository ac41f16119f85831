#pragma once

#include "interfaces/web/configure.h"

// The web settings group "output_settings" (also pushed as "eq_settings"): per DSP output the
// delay, the high-pass and low-pass filters, the five EQ bands and the attenuator with its mute.
// A put hands each member that differs from the stored text to the hub's setter, inside an ask
// that has the text connections show what the hub took; "reset" members bring back a filter's
// or the EQ's factory values.
class OutputConfigure : public Configure {
public:
    using Configure::Configure;

    int GetConfigure(cJSON* response) override;
    int SetConfigure(cJSON* request, cJSON* response) override;
};
