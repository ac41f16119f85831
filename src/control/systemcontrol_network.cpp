#include "control/systemcontrol.h"

#include "control/constants.h"
#include "foundation/tools.h"

int SystemControl::UpdateNetworkInfo() {
    NetworkInfo info = Tools::GetNetworkInfo(kNetworkInterface);
    std::string macAddress = info.macAddress;
    if (info.ipAddress.empty()) {
        info = Tools::GetNetworkInfo(kNetworkAliasInterface);
        if (!info.macAddress.empty())
            macAddress = info.macAddress;
    }
    withRecords([&] {
        if (!macAddress.empty())
            network.macAddress = macAddress;
        // An interface without an address leaves the values it had.
        if (info.ipAddress.empty())
            return;
        network.ipAddress = info.ipAddress;
        network.netmask = info.netmask;
        network.gateway = info.gateway;
        network.dns = info.dns;
        network.dhcp = info.dhcp;
    });
    return 0;
}
