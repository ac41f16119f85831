#include "interfaces/web/systemconfigure.h"

#include <string>

#include <cjson/cJSON.h>

#include "control/configpagehandle.h"
#include "control/policychange.h"
#include "control/powerrequest.h"
#include "control/systemcontrol.h"
#include "foundation/ipv4address.h"
#include "foundation/logging.h"
#include "foundation/printabletext.h"
#include "foundation/settingtables.h"
#include "foundation/tools.h"
#include "interfaces/text/apibroadcaster.h"
#include "interfaces/text/apicontrol.h"
#include "interfaces/text/audiochannels.h"
#include "interfaces/text/triggeroperationwords.h"
#include "interfaces/web/putmembers.h"

namespace {

constexpr const char* kSystemSettingsGroup = "system_settings";

template <class Record>
bool allowedBy(std::string Record::*field, const std::string& value) {
    return recordTable<Record>().find(field)->rule.accepts(value);
}

// The text the system row or the standby record shows under the web key.
std::string shownText(const SystemSetting& system, const StandbySetting& standby, const char* key) {
    if (const auto* field = recordTable<SystemSetting>().findWebKey(key))
        return field->access.get(system);
    if (const auto* field = recordTable<StandbySetting>().findWebKey(key))
        return field->access.get(standby);
    return "";
}

// A key of the put: the hub's setter (which checks the value), the stored text it leaves, and
// the text command's line for that stored text ("" for none, and for keys the text protocol
// does not announce).
struct SystemMember {
    const char* key;
    // The hub's answer: SystemControl::kNotStored when the database refused the change.
    int (*apply)(SystemControl& hub, const std::string& value);
    // Under the records lock; null for a key of the system row or the standby record.
    std::string (*stored)(const SystemControl& hub);
    std::string (*line)(const std::string& stored);
};

std::string noLine(const std::string&) {
    return "";
}

// A stored switch as its line shows it: 1 for its on word, else 0.
template <class Record>
std::string switchNumber(std::string Record::*field, const std::string& stored) {
    return stored == settingOf(field).rule.switchWord(true) ? "1" : "0";
}

// A service switch's line: its text word and the switch as a number.
template <class Record>
std::string switchLine(std::string Record::*field, const std::string& stored) {
    return std::string(settingOf(field).textWord) + " " + switchNumber(field, stored);
}

// The line of a field of the system row that names the stored text.
std::string systemLine(std::string SystemSetting::*field, const std::string& stored) {
    return std::string(settingOf(field).textWord) + " " + stored;
}

// The keys before a power request, which ends the put.
const SystemMember kIdentityMembers[] = {
    {"blink",
     [](SystemControl& hub, const std::string& value) {
         if (value == "enabled" || value == "disabled")
             hub.SetBlink(value);
         return 0;
     },
     [](const SystemControl& hub) { return hub.GetDeviceState().blink; },
     [](const std::string& stored) {
         return std::string("Blink ") + (stored == "enabled" ? "on" : "off");
     }},
    {webKey(&SystemSetting::devicename),
     [](SystemControl& hub, const std::string& value) { return hub.setDeviceName(value); }, nullptr,
     noLine},
};

// The keys after it.
const SystemMember kPolicyMembers[] = {
    {webKey(&SystemSetting::volume),
     [](SystemControl& hub, const std::string& value) {
         return hub.SetSystemVolume(PutWholeNumber(value));
     },
     nullptr, noLine},
    {webKey(&SystemSetting::autostandby),
     [](SystemControl& hub, const std::string& value) { return hub.SetAutoStandby(value); },
     nullptr, noLine},
    {webKey(&SystemSetting::autostandby_time),
     [](SystemControl& hub, const std::string& value) { return hub.SetAutoStandbyTime(value); },
     nullptr, noLine},
    {webKey(&StandbySetting::network_standby),
     [](SystemControl& hub, const std::string& value) { return hub.SetNetworkStandby(value); },
     nullptr,
     [](const std::string& stored) {
         return "NoSignalSet Network " + switchNumber(&StandbySetting::network_standby, stored);
     }},
    {webKey(&StandbySetting::network_standby_time),
     [](SystemControl& hub, const std::string& value) { return hub.SetNetworkStandbyTime(value); },
     nullptr, [](const std::string& stored) { return "NoSignalTime Network " + stored; }},
    {webKey(&StandbySetting::low_power_standby),
     [](SystemControl& hub, const std::string& value) {
         const int result = hub.SetLowPowerStandby(value);
         // Switched off from the page, the text commands' standby mode follows.
         const FieldRule& rule = settingOf(&StandbySetting::low_power_standby).rule;
         if (value == rule.switchWord(false) && result != SystemControl::kNotStored)
             return hub.SetStandbyApiMode("Off");
         return result;
     },
     nullptr,
     [](const std::string& stored) {
         return "NoSignalSet Lowpower " + switchNumber(&StandbySetting::low_power_standby, stored);
     }},
    {webKey(&StandbySetting::low_power_standby_time),
     [](SystemControl& hub, const std::string& value) { return hub.SetLowPowerStandbyTime(value); },
     nullptr, [](const std::string& stored) { return "NoSignalTime Lowpower " + stored; }},
    {webKey(&StandbySetting::audio_signal_detect),
     [](SystemControl& hub, const std::string& value) { return hub.SetAudioSignalDetect(value); },
     nullptr, noLine},
    {webKey(&SystemSetting::audio_signal_detect_level),
     [](SystemControl& hub, const std::string& value) {
         return hub.SetAudioSignalDetectLevel(value);
     },
     nullptr, noLine},
    {webKey(&SystemSetting::trigger),
     [](SystemControl& hub, const std::string& value) {
         return allowedBy(&SystemSetting::trigger, value) ? hub.SetTrigger(value) : 0;
     },
     nullptr,
     [](const std::string& stored) { return systemLine(&SystemSetting::trigger, stored); }},
    {webKey(&SystemSetting::trigger_mode),
     [](SystemControl& hub, const std::string& value) {
         const int result = hub.SetTriggerMode(value);
         hub.configChanged(PolicyChange::kTrigger, "");
         return result;
     },
     nullptr,
     [](const std::string& stored) { return systemLine(&SystemSetting::trigger_mode, stored); }},
    {webKey(&SystemSetting::trigger_operation),
     [](SystemControl& hub, const std::string& value) { return hub.SetTriggerOperation(value); },
     nullptr,
     [](const std::string& stored) -> std::string {
         const char* word = typedTriggerOperation(stored);
         return word ? std::string(settingOf(&SystemSetting::trigger_operation).textWord) + " " +
                           word
                     : "";
     }},
    {settingOf(&TelnetSetting::enabled).webKey,
     [](SystemControl& hub, const std::string& value) {
         if (!allowedBy(&TelnetSetting::enabled, value))
             return 0;
         if (hub.SetTelnetEnabled(value) != 0)
             return SystemControl::kNotStored;
         ApiControl& server = ApiControl::getInstance();
         if (value == settingOf(&TelnetSetting::enabled).rule.switchWord(false))
             server.requestStop();
         else if (!server.isRunning())
             server.start();
         return 0;
     },
     [](const SystemControl& hub) { return hub.GetTelnetSetting().enabled; },
     [](const std::string& stored) { return switchLine(&TelnetSetting::enabled, stored); }},
    {settingOf(&SshSetting::enabled).webKey,
     [](SystemControl& hub, const std::string& value) {
         if (!allowedBy(&SshSetting::enabled, value))
             return 0;
         // The service follows only a switch the database holds.
         if (hub.SetSshEnabled(value) != 0)
             return SystemControl::kNotStored;
         if (value == settingOf(&SshSetting::enabled).rule.switchWord(true))
             Tools::RestartSshd();
         else
             Tools::StopSshd();
         return 0;
     },
     [](const SystemControl& hub) { return hub.GetSshSetting().enabled; },
     [](const std::string& stored) { return switchLine(&SshSetting::enabled, stored); }},
};

// A static address member, in the order the hub takes them (address, mask, gateway, DNS
// server): the stored value, whose web key comes first, and the key of the live value, taken
// when the first is no string. A value that would leave the unit unreachable is refused before
// anything is stored or applied.
struct StaticAddress {
    std::string NetworkInfo::*value;
    const char* fallbackKey;
    bool (*valid)(const std::string& text);
};

const StaticAddress kStaticAddresses[] = {
    {&NetworkInfo::ipAddress, "ip", IsAssignableAddress},
    {&NetworkInfo::netmask, "netmask",
     [](const std::string& text) {
         return IsContiguousNetmask(text) && IsAssignableAddress(text);
     }},
    {&NetworkInfo::gateway, "gateway", IsAssignableAddress},
    {&NetworkInfo::dns, "dnsserver", [](const std::string&) { return true; }},
};

// The clip hold time of the text connections' options.
const SettingField<ConfigSetting>& clipHoldField() {
    return *recordTable<ConfigSetting>().find("clip_hold_time");
}

constexpr size_t kAddressCount = sizeof kStaticAddresses / sizeof kStaticAddresses[0];

}  // namespace

int SystemConfigure::GetConfigure(cJSON* response) {
    SystemControl& hub = SystemControl::getInstance();
    // A web request for a power change skips the one report that would show the old state.
    if (hub.TakeSkippedSystemReport())
        return 0;
    addType(response, "system_settings");
    if (!webUserLoggedIn()) {
        addLoginStatus(response);
        return -1;
    }
    const NetworkInfo known = hub.GetNetworkInfo();
    if (known.ipAddress.empty() || known.netmask.empty())
        hub.UpdateNetworkInfo();
    const NetworkInfo network = hub.GetNetworkInfo();
    const std::string userName = hub.GetUserRecord().username;
    const std::string telnet = hub.GetTelnetSetting().enabled;
    const std::string ssh = hub.GetSshSetting().enabled;
    const int clipHold = hub.GetConfigSetting().clip_hold_time;

    std::string uptime;
    if (!SystemControl::ReadUptime(uptime))
        uptime = "0";
    const bool powered = hub.IsPowerOn();
    const NetworkInfo staticAddress = hub.GetStaticAddress();
    const std::string temperature = std::to_string(hub.GetReportedTemperature());
    const SystemSetting system = hub.GetSystemSetting();
    const StandbySetting standby = hub.GetStandbySetting();
    const DeviceState device = hub.GetDeviceState();
    const int fsCheck = hub.GetUsbUpdateState().fsCheck;

    const auto add = [response](const char* key, const std::string& value) {
        cJSON_AddStringToObject(response, key, value.c_str());
    };
    const auto addSystem = [&](std::string SystemSetting::*field) {
        add(webKey(field), system.*field);
    };
    const auto addStandby = [&](std::string StandbySetting::*field) {
        add(webKey(field), standby.*field);
    };
    add("uptime", uptime);
    cJSON_AddNumberToObject(response, "status", kStatusOk);
    add("power", powered ? "on" : "off");
    add("system_standby", powered ? "disabled" : "enabled");
    add("blink", device.blink);
    addSystem(&SystemSetting::devicename);
    addSystem(&SystemSetting::devicemodel);
    add("mac", network.macAddress);
    addSystem(&SystemSetting::serialnumber);
    add("version", system.firmware_version);
    add("temperature", temperature);
    addSystem(&SystemSetting::volume);
    add("auto_sense", standby.audio_signal_detect);
    addStandby(&StandbySetting::audio_signal_detect);
    addSystem(&SystemSetting::audio_signal_detect_level);
    addSystem(&SystemSetting::autostandby);
    addSystem(&SystemSetting::autostandby_time);
    addSystem(&SystemSetting::trigger);
    addSystem(&SystemSetting::trigger_mode);
    addSystem(&SystemSetting::trigger_operation);
    add("volc", device.volcConnected);
    add("dante", device.dantePlugged);
    add("ampmode", device.ampMode);
    add("fscheck", "0");
    add(settingOf(&UserRecord::username).webKey, userName);
    add("ipmode", network.dhcp == "on" ? "dhcp" : "static");
    add("ip", network.ipAddress);
    for (const SettingField<NetworkInfo>& field : recordTable<NetworkInfo>().fields)
        add(field.webKey, field.access.get(staticAddress));
    add("netmask", network.netmask);
    add("gateway", network.gateway);
    add("dnsserver", network.dns);
    add(settingOf(&TelnetSetting::enabled).webKey, telnet);
    add(settingOf(&SshSetting::enabled).webKey, ssh);
    add("dante_version", device.danteCard);
    add("fs_check_flag", std::to_string(fsCheck));
    addStandby(&StandbySetting::network_standby);
    addStandby(&StandbySetting::network_standby_time);
    addStandby(&StandbySetting::low_power_standby);
    addStandby(&StandbySetting::low_power_standby_time);
    cJSON_AddNumberToObject(response, clipHoldField().webKey, clipHold);
    return 0;
}

int SystemConfigure::SetConfigure(cJSON* request, cJSON* response) {
    // The token of a login with the factory credentials changes nothing: only a logged-in web
    // user may.
    if (!webUserLoggedIn())
        return 0;
    SystemControl& hub = SystemControl::getInstance();
    LOG_DEBUG("System:");
    const auto storedText = [&hub](const SystemMember& member) {
        if (member.stored)
            return member.stored(hub);
        return shownText(hub.GetSystemSetting(), hub.GetStandbySetting(), member.key);
    };
    // False once a member could not be stored: the members after it are left alone.
    const auto applyMembers = [&](const auto& members) {
        for (const SystemMember& member : members) {
            std::string value;
            if (!PutText(request, member.key, value))
                continue;
            LOG_DEBUG("%s: %s", member.key, LogExcerpt(value).c_str());
            const std::string before = storedText(member);
            if (member.apply(hub, value) == SystemControl::kNotStored)
                return false;
            const std::string after = storedText(member);
            // What the hub refused is not announced.
            if (after == before && value != before)
                continue;
            const std::string line = member.line(after);
            if (!line.empty())
                broadcaster->broadcast("%s\r\n", line.c_str());
        }
        return true;
    };

    if (!applyMembers(kIdentityMembers))
        return answerNotStored(response, kSystemSettingsGroup);
    std::string standby;
    if (PutText(request, "system_standby", standby)) {
        if (hub.TriggerStandbyActive()) {
            LOG_INFO("In standby trigger state, unable to control power on/off");
        } else {
            // The power change pushes the new state; the read before it would show the old.
            hub.SkipNextSystemReport();
            const bool on = standby == "disabled";
            hub.sendEvent(on ? PowerRequest::kPowerOn : PowerRequest::kNetworkStandby);
            broadcaster->broadcast(on ? "Pwr on\r\n" : "Pwr off\r\n");
            return kAnswered;
        }
    }
    if (!applyMembers(kPolicyMembers))
        return answerNotStored(response, kSystemSettingsGroup);

    std::string ipMode;
    if (PutText(request, "ipmode", ipMode) && !applyIpMode(request, ipMode))
        return answerNotStored(response, kSystemSettingsGroup);

    const SettingField<ConfigSetting>& clipHoldSetting = clipHoldField();
    const cJSON* clipHold = cJSON_GetObjectItem(request, clipHoldSetting.webKey);
    if (cJSON_IsNumber(clipHold)) {
        const int seconds = clipHold->valueint;
        if (hub.SetClipHoldTime(seconds) == SystemControl::kNotStored)
            return answerNotStored(response, kSystemSettingsGroup);
        if (hub.GetConfigSetting().clip_hold_time == seconds)
            broadcaster->broadcast("%s %d\r\n", clipHoldSetting.textWord, seconds);
    }
    return 0;
}

bool SystemConfigure::applyIpMode(const cJSON* request, const std::string& mode) {
    SystemControl& hub = SystemControl::getInstance();
    LOG_INFO("------------------- ip mode: %s --------------", LogExcerpt(mode).c_str());
    if (mode == "dhcp") {
        hub.ClearNetworkAddress();
        broadcaster->broadcast("IPDHCP 1\r\n");
    } else if (mode == "static") {
        std::string texts[kAddressCount];
        for (size_t k = 0; k < kAddressCount; ++k) {
            const StaticAddress& address = kStaticAddresses[k];
            if (!PutText(request, settingOf(address.value).webKey, texts[k]))
                PutText(request, address.fallbackKey, texts[k]);
            if (!texts[k].empty() && !address.valid(texts[k])) {
                LOG_ERROR("static %s \"%s\" refused: the network is left as it is",
                          address.fallbackKey, LogExcerpt(texts[k]).c_str());
                return true;
            }
        }
        // The network changes only to addresses the database holds.
        if (hub.SetStaticAddress(texts[0], texts[1], texts[2], texts[3]) != 0)
            return false;
        broadcaster->broadcast("IPDHCP 0\r\n");
        for (size_t k = 0; k < kAddressCount; ++k) {
            const char* word = settingOf(kStaticAddresses[k].value).textWord;
            if (!texts[k].empty() && word)
                broadcaster->broadcast("%s %s\r\n", word, texts[k].c_str());
        }
    }
    hub.SetIpMode(mode);
    ConfigPageHandle::getInstance().UpdateNetStatus();
    return true;
}
