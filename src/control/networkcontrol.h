#pragma once

#include <string>
#include <utility>
#include <vector>

#include "control/notice.h"
#include "control/notstored.h"
#include "foundation/networkinfo.h"
#include "foundation/settingrecords.h"

// The network, the serial control port and the text ports' options as the ports change and read
// them (systemcontrol_network.cpp).
class NetworkControl {
public:
    virtual ~NetworkControl() = default;

    // The network record from the live interface.
    virtual int UpdateNetworkInfo() = 0;
    // Copies of the records.
    virtual NetworkInfo GetNetworkInfo() const = 0;
    virtual SerialPortSetting GetSerialPortSetting() const = 0;
    // Forgets the address while DHCP is about to give a new one, in memory only.
    virtual void ClearNetworkAddress() = 0;
    // Switches eth0 to DHCP now, unless the DHCP setting is "on" already.
    virtual void setNetWorkDhcpEnable() = 0;
    // "on" or "off", memory only: 0, or -1 for another text.
    virtual int SetDhcpEnabled(const std::string& dhcp) = 0;
    // "dhcp" means DHCP on, any other mode off; always 0.
    virtual int SetIpMode(const std::string& mode) = 0;
    // True when the serial value's setter would take the text.
    static bool IsAllowedSerialValue(std::string SerialPortSetting::*field,
                                     const std::string& value);
    // Each accepted value of the list, in one store: 0, -1 when one was refused (the others
    // are stored), kNotStored (nothing stored).
    using SerialValue = std::pair<std::string SerialPortSetting::*, std::string>;
    virtual int SetSerialValues(const std::vector<SerialValue>& values) = 0;
    // The static address, mask, gateway and DNS server, in one store, then in the network
    // record (an empty text leaves its value): 0, or kNotStored.
    virtual int SetStaticAddress(const std::string& address, const std::string& netmask,
                                 const std::string& gateway, const std::string& dns) = 0;
    // The stored static address, mask, gateway and DNS server; a new device's for one not
    // stored.
    virtual NetworkInfo GetStaticAddress() const = 0;
    // One telnet setting (port, login switch, time-out): 0, or kNotStored.
    virtual int SetTelnetValue(std::string TelnetSetting::*field, const std::string& value) = 0;
    // Whether the text connections hear each other's changes: 0, or kNotStored.
    virtual int SetBroadcastEnable(bool on) = 0;
    // Seconds an input's clip indication is held, 1..60: 0, -1 for other values, kNotStored.
    virtual int SetClipHoldTime(int seconds) = 0;
    // A copy of the options.
    virtual ConfigSetting GetConfigSetting() const = 0;
    // Reopens the serial control port with the stored values.
    virtual void ApplySerialPortSettings() = 0;
    // A text command answered about the concern's settings: the web pages are shown their
    // settings group again while broadcast mode is on and a web user is logged in; 0.
    virtual int NotifyWebPageOnChange(Concern concern) = 0;
};
