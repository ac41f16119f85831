// Network and service commands: DHCP or a static address, the telnet port, and the SSH and
// telnet switches.
#include "interfaces/text/apicommand.h"

#include <vector>

#include "control/configpagehandle.h"
#include "foundation/ipv4address.h"
#include "foundation/printabletext.h"
#include "foundation/settingtables.h"
#include "foundation/settingwords.h"
#include "foundation/tools.h"
#include "interfaces/text/apicontrol.h"
#include "interfaces/text/argumentwords.h"
#include "interfaces/text/concernshown.h"
#include "interfaces/text/constants.h"
#include "interfaces/text/portprobe.h"

namespace {

// Ports the device's other services hold: the telnet-port server could not listen there.
constexpr int kReservedPorts[] = {22, 80, 443, 3000, 9000, kSshBridgePort};

// The words of the text between blanks.
std::vector<std::string> blankSeparatedWords(const std::string& text) {
    std::vector<std::string> words;
    size_t start = text.find_first_not_of(' ');
    while (start != std::string::npos) {
        const size_t end = text.find(' ', start);
        words.push_back(text.substr(start, end - start));
        start = text.find_first_not_of(' ', end);
    }
    return words;
}

bool isReservedPort(int port) {
    for (const int reserved : kReservedPorts) {
        if (port == reserved)
            return true;
    }
    return false;
}

// Whether the telnet-port server could take the port: the one it listens on now, or one that
// no other socket holds.
bool canListenOn(AccountsControl& accounts, int port) {
    const std::string current = accounts.GetTelnetSetting().port;
    if (ApiControl::getInstance().isRunning() && ParseDecimal(current) == port)
        return true;
    return IsPortFree(port);
}

// The words the switches' lines name them by.
const char* sshWord() {
    return settingOf(&SshSetting::enabled).textWord;
}

const char* telnetWord() {
    return settingOf(&TelnetSetting::enabled).textWord;
}

// A service switch's stored word.
template <class Record>
const std::string& switchWord(std::string Record::*field, bool on) {
    return settingOf(field).rule.switchWord(on);
}

// The word of a stored static address value's line.
const char* staticWord(std::string NetworkInfo::*value) {
    return settingOf(value).textWord;
}

}  // namespace

void ApiCommand::ApiIpDhcpSet(const std::string& args) {
    NetworkControl& control = faces.network;
    switch (FindFirstWord(args, {"on", "off", "sta"})) {
        case 0:
            replyAndBroadcast("IPDHCP 1\r\n");
            control.SetDhcpEnabled(textOf(OnOff::On));
            ConfigPageHandle::getInstance().UpdateNetStatus();
            break;
        case 1:
            replyAndBroadcast("IPDHCP 0\r\n");
            control.SetDhcpEnabled(textOf(OnOff::Off));
            ConfigPageHandle::getInstance().UpdateNetStatus();
            break;
        case 2:
            reply(wordOf<OnOff>(control.GetNetworkInfo().dhcp) == OnOff::On ? "IPDHCP 1\r\n"
                                                                            : "IPDHCP 0\r\n");
            break;
        default:
            reply("Invalid value\r\n");
            break;
    }
}

void ApiCommand::ApiIpStaticSet(const std::string& args) {
    const std::vector<std::string> words = blankSeparatedWords(args);
    if (words.size() < 3) {
        reply("Invalid value\r\n");
        return;
    }
    const std::string& address = words[0];
    const std::string& netmask = words[1];
    const std::string& gateway = words[2];
    // A mask with a hole, or an address no host can have, would leave the unit unreachable.
    if (!IsAssignableAddress(address) || !IsContiguousNetmask(netmask) ||
        !IsAssignableAddress(gateway)) {
        reply("Invalid IP address format\r\n");
        return;
    }
    NetworkControl& control = faces.network;
    if (control.SetStaticAddress(address, netmask, gateway, "") != 0) {
        reply("Invalid value\r\n");
        return;
    }
    control.SetDhcpEnabled(textOf(OnOff::Off));
    // Answered once stored, and before the address changes under the connection.
    replyAndBroadcast("%s %s\r\n", staticWord(&NetworkInfo::ipAddress), address.c_str());
    replyAndBroadcast("%s %s\r\n", staticWord(&NetworkInfo::netmask), netmask.c_str());
    replyAndBroadcast("%s %s\r\n", staticWord(&NetworkInfo::gateway), gateway.c_str());
    ConfigPageHandle::getInstance().UpdateNetStatus();
}

void ApiCommand::ApiIpPortSet(const std::string& args) {
    const size_t first = args.find_first_not_of(' ');
    const std::string portText = first == std::string::npos
                                     ? ""
                                     : args.substr(first, args.find_last_not_of(' ') + 1 - first);
    const SettingField<TelnetSetting>& setting = settingOf(&TelnetSetting::port);
    const int port = ParseDecimal(portText);
    if (!setting.rule.allows(port)) {
        if (portText == "sta")
            reply("%s %s\r\n", setting.textWord, faces.accounts.GetTelnetSetting().port.c_str());
        else
            reply("Failed to set IPPort: %s\r\n", PrintableText(portText).c_str());
        return;
    }
    // A port the server cannot bind would leave the telnet port dead while the stored setting
    // and the answer claimed success.
    if (isReservedPort(port) || !canListenOn(faces.accounts, port)) {
        reply("Failed to set IPPort: [%d], the port is already in use.\r\n", port);
        return;
    }
    if (faces.network.SetTelnetValue(&TelnetSetting::port, portText) != 0) {
        reply("Failed to set IPPort: %s\r\n", PrintableText(portText).c_str());
        return;
    }
    // Closes every telnet-port connection and listens on the new port: after this handler has
    // returned when it runs on that server's own thread, so this reply still reaches its asker.
    ApiControl::getInstance().restart();
    replyAndBroadcast("Telnet %s\r\n", portText.c_str());
}

void ApiCommand::ApiSshSet(const std::string& args) {
    AccountsControl& control = faces.accounts;
    const int word = FindFirstWord(args, {"off", "on", "sta"});
    switch (word) {
        case 0:
        case 1: {
            // The service follows only a switch the database holds.
            const bool on = word == 1;
            if (control.SetSshEnabled(switchWord(&SshSetting::enabled, on)) != 0) {
                reply("Invalid Command:%s\r\n", PrintableText(args).c_str());
                break;
            }
            if (on)
                Tools::RestartSshd();
            else
                Tools::StopSshd();
            replyAndBroadcast("%s %d\r\n", sshWord(), on ? 1 : 0);
            break;
        }
        case 2:
            reply(
                "%s %d\r\n", sshWord(),
                control.GetSshSetting().enabled == switchWord(&SshSetting::enabled, true) ? 1 : 0);
            break;
        default:
            break;
    }
    showConcern(Concern::System);
}

void ApiCommand::ApiTelnetSet(const std::string& args) {
    AccountsControl& control = faces.accounts;
    ApiControl& server = ApiControl::getInstance();
    switch (FindFirstWord(args, {"off", "on", "sta"})) {
        case 0:
            if (control.SetTelnetEnabled(switchWord(&TelnetSetting::enabled, false)) != 0) {
                reply("Invalid Command:%s\r\n", PrintableText(args).c_str());
                break;
            }
            // The server closes its connections and listener once this handler has returned.
            server.requestStop();
            replyAndBroadcast("%s 0\r\n", telnetWord());
            break;
        case 1:
            if (control.SetTelnetEnabled(switchWord(&TelnetSetting::enabled, true)) != 0) {
                reply("Invalid Command:%s\r\n", PrintableText(args).c_str());
                break;
            }
            if (!server.isRunning())
                server.start();
            replyAndBroadcast("%s 1\r\n", telnetWord());
            break;
        case 2:
            reply("%s %d\r\n", telnetWord(),
                  control.GetTelnetSetting().enabled == switchWord(&TelnetSetting::enabled, true)
                      ? 1
                      : 0);
            break;
        default:
            reply("Invalid Command:%s\r\n", PrintableText(args).c_str());
            break;
    }
    showConcern(Concern::System);
}
