/*
 * Reads the interface's address into a held network record, and stores the serial, telnet,
 * static-address, broadcast and clip-hold settings. Settings to be stored are gathered in a
 * StoredChange, and its commit decides the result, kNotStored when it fails. UpdateNetworkInfo,
 * the DHCP setters, SetNetworkAddress and ClearNetworkAddress write the held record directly and
 * store nothing themselves. A serial change takes two calls: SetSerialValues stores it, and
 * ApplySerialPortSettings hands the held record to the front ends.
 */
#include "control/systemcontrol.h"

#include <utility>
#include <vector>

#include "control/constants.h"
#include "foundation/logging.h"
#include "foundation/settingtables.h"
#include "foundation/settingwords.h"
#include "foundation/shellcommand.h"
#include "foundation/sqlite3base.h"
#include "foundation/textnumber.h"
#include "foundation/tools.h"

namespace {

// The rule of a serial setting, as the restore of a configuration file applies it too.
const FieldRule& serialRule(std::string SerialPortSetting::*field) {
    return recordTable<SerialPortSetting>().find(field)->rule;
}

const SettingField<ConfigSetting>& configField(const std::string& key) {
    return *recordTable<ConfigSetting>().find(key);
}

}  // namespace

// The alias interface is asked only when the main one has no address. The MAC address is kept
// apart, so an alias that reports none leaves the main interface's MAC in use, and when neither
// has one the held MAC stays.
int SystemControl::UpdateNetworkInfo() {
    NetworkInfo info = Tools::GetNetworkInfo(kNetworkInterface);
    std::string macAddress = info.macAddress;
    if (info.ipAddress.empty()) {
        info = Tools::GetNetworkInfo(kNetworkAliasInterface);
        if (!info.macAddress.empty())
            macAddress = info.macAddress;
    }
    networkSettings.network.write([&](NetworkInfo& network) {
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

NetworkInfo SystemControl::GetNetworkInfo() const {
    return networkSettings.network.get();
}

SerialPortSetting SystemControl::GetSerialPortSetting() const {
    return networkSettings.serialPort.get();
}

void SystemControl::SetNetworkAddress(const std::string& address, const std::string& netmask,
                                      const std::string& gateway, const std::string& dns) {
    networkSettings.network.write([&](NetworkInfo& network) {
        network.ipAddress = address;
        network.netmask = netmask;
        network.gateway = gateway;
        network.dns = dns;
    });
}

void SystemControl::ClearNetworkAddress() {
    networkSettings.network.write([](NetworkInfo& network) { network.ipAddress.clear(); });
}

void SystemControl::setNetWorkDhcpEnable() {
    // Only a held word that reads as Off goes on. A unit already on DHCP, or one holding a text
    // that is no OnOff word, returns here with its connections intact.
    if (wordOf<OnOff>(networkSettings.network.read(
            [](const NetworkInfo& network) { return network.dhcp; })) != OnOff::Off)
        return;
    // The address is about to change: the telnet-port connections go (the listener stays).
    if (links.frontEnds)
        links.frontEnds->CloseTelnetConnections();
    LOG_DEBUG("modify network info[%s]", kDhcpCommand);
    if (runShellCommand(kDhcpCommand) != 0)
        LOG_ERROR("network script failed: %s", kDhcpCommand);
    UpdateNetworkInfo();
    // Written after UpdateNetworkInfo, which copies the dhcp word the interface reported and would
    // otherwise overwrite this one.
    networkSettings.network.write([](NetworkInfo& network) { network.dhcp = textOf(OnOff::On); });
}

// Changes the held word only; the network script is run by setNetWorkDhcpEnable. A text that is no
// OnOff word gives -1, while a repeated value gives 0 like a new one and is merely not logged.
int SystemControl::SetDhcpEnabled(const std::string& dhcp) {
    if (!wordOf<OnOff>(dhcp))
        return -1;
    const bool changed = networkSettings.network.write([&](NetworkInfo& network) {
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
    // Exactly "dhcp" means On; any other text, "DHCP" included, means Off. The word comes from
    // textOf, so SetDhcpEnabled has no unknown word to refuse.
    const std::string dhcp = textOf(mode == "dhcp" ? OnOff::On : OnOff::Off);
    LOG_INFO("set ip mode : %s, dhcpEnable: %s", mode.c_str(), dhcp.c_str());
    SetDhcpEnabled(dhcp);
    return 0;
}

bool NetworkControl::IsAllowedSerialValue(std::string SerialPortSetting::*field,
                                          const std::string& value) {
    return serialRule(field).check(value) == FieldRule::Check::Ok;
}

// One refused value does not stop the others. Of two values with the first refused, the second is
// still stored and the result is -1; a failed commit replaces that with kNotStored.
int SystemControl::SetSerialValues(const std::vector<SerialValue>& values) {
    StoredChange change;
    int result = 0;
    for (const SerialValue& value : values) {
        int number = 0;
        // A baud rate has to pass its rule and also begin with a number.
        if (!IsAllowedSerialValue(value.first, value.second) ||
            (value.first == &SerialPortSetting::baudrate &&
             !parseLeadingInt(value.second, number))) {
            LOG_ERROR("serial value refused: %s", value.second.c_str());
            result = -1;
            continue;
        }
        change.set(networkSettings.serialPort, value.first, value.second);
    }
    return change.commit() ? result : kNotStored;
}

int SystemControl::SetStaticAddress(const std::string& address, const std::string& netmask,
                                    const std::string& gateway, const std::string& dns) {
    NetworkInfo wanted;
    wanted.ipAddress = address;
    wanted.netmask = netmask;
    wanted.gateway = gateway;
    wanted.dns = dns;
    StoredChange change;
    for (const SettingField<NetworkInfo>& key : recordTable<NetworkInfo>().fields) {
        const std::string text = key.access.get(wanted);
        // An empty argument is left out of the change, so its stored value stays as it was.
        if (!text.empty())
            change.set(networkSettings.network, key, text);
    }
    return change.commit() ? 0 : kNotStored;
}

// Reads the database and not the held record, which carries what the interface last reported. A
// key without a stored value takes the table's default.
NetworkInfo SystemControl::GetStaticAddress() const {
    NetworkInfo address;
    for (const SettingField<NetworkInfo>& key : recordTable<NetworkInfo>().fields) {
        std::string value;
        key.access.set(address, Sqlite3Base::GetInstance().getConfigValue(key.column, value)
                                    ? value
                                    : key.defaultText.at(0));
    }
    return address;
}

int SystemControl::SetTelnetValue(std::string TelnetSetting::*field, const std::string& value) {
    return StoredChange().set(accounts.telnet, field, value).commit() ? 0 : kNotStored;
}

int SystemControl::SetBroadcastEnable(bool on) {
    const SettingField<ConfigSetting>& broadcast = configField("broadcast_enable");
    // The field's own rule supplies the text for on and off, so the stored word fits what that
    // rule accepts.
    return StoredChange()
                   .set(networkSettings.config, broadcast, broadcast.rule.switchWord(on))
                   .commit()
               ? 0
               : kNotStored;
}

int SystemControl::SetClipHoldTime(int seconds) {
    const SettingField<ConfigSetting>& clipHold = configField("clip_hold_time");
    // Seconds the rule does not allow give -1 before anything is stored, apart from kNotStored for
    // a failed store.
    if (!clipHold.rule.allows(seconds))
        return -1;
    return StoredChange().set(networkSettings.config, clipHold, std::to_string(seconds)).commit()
               ? 0
               : kNotStored;
}

ConfigSetting SystemControl::GetConfigSetting() const {
    return networkSettings.config.get();
}

void SystemControl::ApplySerialPortSettings() {
    const SerialPortSetting serial = networkSettings.serialPort.get();
    if (links.frontEnds)
        links.frontEnds->ApplySerialPort(serial);
}
