#include "control/systemcontrol.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>

#include "control/constants.h"
#include "foundation/logging.h"
#include "foundation/sqlite3base.h"
#include "foundation/textnumber.h"
#include "foundation/tools.h"
#include "interfaces/factory/ftmtest.h"
#include "interfaces/text/apicontrol.h"

namespace {

const int kBaudRates[] = {4800, 9600, 14400, 19200, 38400, 57600, 115200};

void storeSerial(const char* column, const std::string& value) {
    Sqlite3Base::GetInstance().updateTableRowValue("serial_port_setting", column, value, "0");
}

}  // namespace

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

void SystemControl::setNetWorkDhcpEnable() {
    if (withRecords([this] { return network.dhcp; }) != "off")
        return;
    // The address is about to change: the telnet-port connections go (the listener stays).
    ApiControl::getInstance().clearApiMap();
    LOG_DEBUG("modify network info[%s]", kDhcpCommand);
    std::system(kDhcpCommand);
    UpdateNetworkInfo();
    withRecords([this] { network.dhcp = "on"; });
}

int SystemControl::SetDhcpEnabled(const std::string& dhcp) {
    if (dhcp != "on" && dhcp != "off")
        return -1;
    const bool changed = withRecords([&] {
        if (network.dhcp == dhcp)
            return false;
        network.dhcp = dhcp;
        return true;
    });
    if (changed)
        LOG_DEBUG("set dhcp %s", dhcp.c_str());
    return 0;
}

int SystemControl::SetIpMode(const std::string& mode) {
    const std::string dhcp = mode == "dhcp" ? "on" : "off";
    LOG_INFO("set ip mode : %s, dhcpEnable: %s", mode.c_str(), dhcp.c_str());
    SetDhcpEnabled(dhcp);
    return 0;
}

bool SystemControl::IsAllowedBaudRate(const std::string& baudRate) {
    int rate = 0;
    return parseLeadingInt(baudRate, rate) &&
           std::find(std::begin(kBaudRates), std::end(kBaudRates), rate) != std::end(kBaudRates);
}

int SystemControl::setSercBaudRate(const std::string& baudRate) {
    int rate = 0;
    if (!parseLeadingInt(baudRate, rate))
        return -1;
    if (!IsAllowedBaudRate(baudRate)) {
        LOG_ERROR("failed to setBaudrate: %s", baudRate.c_str());
        return -1;
    }
    LOG_DEBUG("setBaudrate: %s", baudRate.c_str());
    withRecords([&] { serialPort.baudrate = baudRate; });
    storeSerial("baudrate", baudRate);
    return 0;
}

int SystemControl::setSercDataBits(const std::string& dataBits) {
    if (dataBits != "8") {
        LOG_ERROR("failed to setDataBits: %s", dataBits.c_str());
        return -1;
    }
    LOG_DEBUG("setDataBits: %s", dataBits.c_str());
    withRecords([&] { serialPort.databits = dataBits; });
    storeSerial("databits", dataBits);
    return 0;
}

int SystemControl::setSercParity(const std::string& parity) {
    if (parity != "N" && parity != "E" && parity != "O") {
        LOG_ERROR("failed to setParity: %s", parity.c_str());
        return -1;
    }
    LOG_DEBUG("setParity: %s", parity.c_str());
    withRecords([&] { serialPort.parity = parity; });
    storeSerial("parity", parity);
    return 0;
}

int SystemControl::setSercStopBits(const std::string& stopBits) {
    if (stopBits != "1" && stopBits != "2") {
        LOG_ERROR("failed to setStopBit: %s", stopBits.c_str());
        return -1;
    }
    LOG_DEBUG("setStopBit: %s", stopBits.c_str());
    withRecords([&] { serialPort.stopbits = stopBits; });
    storeSerial("stopbits", stopBits);
    return 0;
}

void SystemControl::ApplySerialPortSettings() {
    const SerialPortSetting serial = withRecords([this] { return serialPort; });
    FTMtest::getInstance().ConsoleReInit(serial.baudrate, serial.databits, serial.parity,
                                         serial.stopbits, serial.flowctrl);
}
