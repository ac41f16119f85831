// Device information: firmware version, model, the system status and the address
// configuration. Each answers the asking connection only.
#include "interfaces/text/apicommand.h"

#include "foundation/printabletext.h"

namespace {

// The values System and IPCFG show, copied under the hub's lock.
struct DeviceStatus {
    std::string model;
    std::string mac;
    std::string address;
    std::string netmask;
    std::string gateway;
    // Kept as text, exactly as the accounts' setting holds it.
    std::string telnetPort;
    std::string version;
    std::string hostname;
    // The amplifier mode text, such as "4 Ohm", which outputTypeOf turns into the word to show.
    std::string outputMode;
};

DeviceStatus readDeviceStatus(const HubFaces& faces) {
    // Must come before GetNetworkInfo, so that the copy is taken after the update.
    faces.network.UpdateNetworkInfo();
    // This and the three reads below are separate calls, so a change made between them can show in
    // one value and not in another.
    const NetworkInfo network = faces.network.GetNetworkInfo();
    const std::string telnetPort = faces.accounts.GetTelnetSetting().port;
    const SystemSetting system = faces.device.GetSystemSetting();
    const std::string ampMode = faces.device.GetDeviceState().ampMode;
    // The values are matched to the members by position. All are strings, so a swapped pair would
    // still compile and show, say, the netmask as the gateway.
    return DeviceStatus{system.devicemodel,      system.macaddress, network.ipAddress,
                        network.netmask,         network.gateway,   telnetPort,
                        system.firmware_version, system.devicename, ampMode};
}

// The address lines that System and IPCFG share.
void replyAddress(ApiCommand& connection, const DeviceStatus& status) {
    connection.reply("MacAddr %s\r\n", status.mac.c_str());
    connection.reply("IPAddr %s\r\n", status.address.c_str());
    connection.reply("Netmask %s\r\n", status.netmask.c_str());
    connection.reply("Gateway %s\r\n", status.gateway.c_str());
}

// The output type line's word for each output mode text.
const char* outputTypeOf(const std::string& mode) {
    static const struct {
        const char* mode;
        const char* type;
    } kTypes[] = {{"4 Ohm", "4Ohms"}, {"8 Ohm", "8Ohms"}, {"100V", "100V"}, {"70V", "70V"}};
    for (const auto& type : kTypes) {
        // The whole text must match, case and blank included: "8 Ohm" gives "8Ohms", "8Ohm" gives
        // null.
        if (mode == type.mode)
            return type.type;
    }
    return nullptr;
}

}  // namespace

void ApiCommand::ApiVersion(const std::string&) {
    reply("Version %s\r\n", faces.device.GetSystemSetting().firmware_version.c_str());
}

void ApiCommand::ApiType(const std::string&) {
    reply("Model %s\r\n", faces.device.GetSystemSetting().devicemodel.c_str());
}

void ApiCommand::ApiSystemStatus(const std::string& args) {
    // "sta" may stand anywhere in the arguments, so " status" is accepted too; empty arguments are
    // refused.
    if (args.find("sta") == std::string::npos) {
        reply("Invalid Command:%s\r\n", PrintableText(args).c_str());
        return;
    }
    // Status and uptime are both read before the first line goes out.
    const DeviceStatus status = readDeviceStatus(faces);
    const std::string uptime = faces.device.GetUptime();
    reply("Model %s\r\n", status.model.c_str());
    replyAddress(*this, status);
    reply("HTTP 80\r\n");
    reply("Telnet %s\r\n", status.telnetPort.c_str());
    reply("Version %s\r\n", status.version.c_str());
    reply("OnUpTime %s\r\n", uptime.c_str());
    reply("Hostname %s\r\n", status.hostname.c_str());
    // A mode that is not in the table leaves the line out instead of showing an empty type.
    if (const char* type = outputTypeOf(status.outputMode))
        reply("OutputType %s\r\n", type);
}

// Ignores its arguments, and gives Telnet before HTTP, the reverse of the order in
// ApiSystemStatus.
void ApiCommand::ApiIpCfg(const std::string&) {
    const DeviceStatus status = readDeviceStatus(faces);
    replyAddress(*this, status);
    reply("Telnet %s\r\n", status.telnetPort.c_str());
    reply("HTTP 80\r\n");
}
