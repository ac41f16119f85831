#pragma once

#include <string>

#include "control/guarded.h"
#include "foundation/networkinfo.h"
#include "foundation/settingrecords.h"

// The network interface as the unit last read or set it, the RS-232 control port's settings and
// the stored options of the text connections (broadcast, clip hold time). Each with its own lock.
class NetworkSettings {
public:
    Guarded<NetworkInfo> network;
    Guarded<SerialPortSetting> serialPort;
    Guarded<ConfigSetting> config;

    // A new device's serial port record, and DHCP off until the interface is read.
    void setDefaults();
    // The serial port record and the options as the settings database holds them; options it
    // lacks are stored with their defaults.
    void load();
};
