#include "interfaces/web/serialportconfigure.h"

#include <cjson/cJSON.h>

#include "control/systemcontrol.h"

namespace {

const char* parityWord(const std::string& letter) {
    if (letter == "O")
        return "Odd";
    if (letter == "E")
        return "Even";
    return "None";
}

}  // namespace

int SerialPortConfigure::GetConfigure(cJSON* response) {
    addType(response, "serial_port_settings");
    if (!webUserLoggedIn()) {
        addLoginStatus(response);
        return -1;
    }
    SystemControl& hub = SystemControl::getInstance();
    if (hub.withRecords([&hub] { return hub.network.ipAddress.empty(); }))
        hub.UpdateNetworkInfo();
    const SerialPortSetting serial = hub.withRecords([&hub] { return hub.serialPort; });
    cJSON_AddNumberToObject(response, "status", kStatusOk);
    cJSON_AddStringToObject(response, "baudrate", serial.baudrate.c_str());
    cJSON_AddStringToObject(response, "databits", serial.databits.c_str());
    cJSON_AddStringToObject(response, "parity", parityWord(serial.parity));
    cJSON_AddStringToObject(response, "stopbits", serial.stopbits.c_str());
    return 0;
}
