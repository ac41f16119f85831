#pragma once

#include "interfaces/web/configure.h"

// The web settings group "serial_port_settings": the RS-232 control port's baud rate, data
// bits, parity and stop bits. A put stores what the hub's serial setters accept and then
// reopens the port with the stored settings, so a change takes effect at once.
class SerialPortConfigure : public Configure {
public:
    using Configure::Configure;

    int GetConfigure(cJSON* response) override;
    int SetConfigure(cJSON* request, cJSON* response) override;
};
