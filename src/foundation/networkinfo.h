#pragma once

#include <string>

// The state of one network interface, as Tools::GetNetworkInfo reads it.
struct NetworkInfo {
    std::string ipAddress;
    std::string netmask;
    std::string gateway;
    std::string macAddress;  // six lower-case hex pairs joined by ':'
    std::string dhcp;        // "on" or "off"
    std::string dns;
};
