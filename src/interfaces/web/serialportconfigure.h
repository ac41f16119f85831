#pragma once

#include "interfaces/web/configure.h"

// The web settings group "serial_port_settings". Placeholder until the web command classes land:
// only its read exists.
class SerialPortConfigure : public Configure {
public:
    int GetConfigure(cJSON* response) override;
};
