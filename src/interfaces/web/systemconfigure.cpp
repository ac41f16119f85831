#include "interfaces/web/systemconfigure.h"

#include <string>

#include <cjson/cJSON.h>

#include "control/systemcontrol.h"
#include "foundation/configkeys.h"
#include "foundation/sqlite3base.h"

namespace {

// The stored static address; the factory value while the key is missing.
std::string staticValue(const char* key) {
    std::string value;
    return Sqlite3Base::GetInstance().getConfigValue(key, value) ? value : configDefault(key);
}

}  // namespace

int SystemConfigure::GetConfigure(cJSON* response) {
    SystemControl& hub = SystemControl::getInstance();
    // A web request for a power change skips the one report that would show the old state.
    if (hub.skipSystemReport.exchange(false))
        return 0;
    addType(response, "system_settings");
    if (!webUserLoggedIn()) {
        addLoginStatus(response);
        return -1;
    }
    if (hub.withRecords(
            [&hub] { return hub.network.ipAddress.empty() || hub.network.netmask.empty(); }))
        hub.UpdateNetworkInfo();

    std::string uptime;
    if (!SystemControl::ReadUptime(uptime))
        uptime = "0";
    const bool powered = hub.hardware && hub.hardware->IsPowerOn();
    const std::string staticIp = staticValue("static_ip");
    const std::string staticNetmask = staticValue("static_netmask");
    const std::string staticGateway = staticValue("static_gateway");
    const std::string staticDns = staticValue("static_dns");
    const std::string temperature = std::to_string(hub.temperature.load());

    hub.withRecords([&] {
        const auto add = [response](const char* key, const std::string& value) {
            cJSON_AddStringToObject(response, key, value.c_str());
        };
        add("uptime", uptime);
        cJSON_AddNumberToObject(response, "status", kStatusOk);
        add("power", powered ? "on" : "off");
        add("system_standby", powered ? "disabled" : "enabled");
        add("blink", hub.blink);
        add("hostname", hub.system.devicename);
        add("model", hub.system.devicemodel);
        add("mac", hub.network.macAddress);
        add("serial_number", hub.system.serialnumber);
        add("version", hub.system.firmware_version);
        add("temperature", temperature);
        add("volume", hub.system.volume);
        add("auto_sense", hub.standby.audio_signal_detect);
        add("audio_signal_detect", hub.standby.audio_signal_detect);
        add("audio_signal_detect_level", hub.system.audio_signal_detect_level);
        add("autostandby", hub.system.autostandby);
        add("standby_time", hub.system.autostandby_time);
        add("trigger", hub.system.trigger);
        add("trigger_mode", hub.system.trigger_mode);
        add("trigger_operation", hub.system.trigger_operation);
        add("volc", hub.volcConnected);
        add("dante", hub.dantePlugged);
        add("ampmode", hub.ampMode);
        add("fscheck", "0");
        add("username", hub.user.username);
        add("ipmode", hub.network.dhcp == "on" ? "dhcp" : "static");
        add("ip", hub.network.ipAddress);
        add("static_ip", staticIp);
        add("static_netmask", staticNetmask);
        add("static_gateway", staticGateway);
        add("static_dnsserver", staticDns);
        add("netmask", hub.network.netmask);
        add("gateway", hub.network.gateway);
        add("dnsserver", hub.network.dns);
        add("telnet", hub.telnet.enabled);
        add("ssh", hub.ssh.enabled);
        add("dante_version", hub.danteCard);
        add("fs_check_flag", std::to_string(hub.usbUpdate.fsCheck));
        add("network_standby", hub.standby.network_standby);
        add("network_standby_time", hub.standby.network_standby_time);
        add("low_power_standby", hub.standby.low_power_standby);
        add("low_power_standby_time", hub.standby.low_power_standby_time);
        cJSON_AddNumberToObject(response, "clip_hold", hub.config.clip_hold_time);
    });
    return 0;
}
