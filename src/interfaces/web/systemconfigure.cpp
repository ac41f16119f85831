#include "interfaces/web/systemconfigure.h"

#include <optional>
#include <string>

#include <cjson/cJSON.h>

#include "control/ask.h"
#include "control/changefeed.h"
#include "control/configpagehandle.h"
#include "control/hubfaces.h"
#include "control/powerrequest.h"
#include "foundation/ipv4address.h"
#include "foundation/logging.h"
#include "foundation/printabletext.h"
#include "foundation/settingtables.h"
#include "foundation/settingwords.h"
#include "foundation/tools.h"
#include "interfaces/text/apicontrol.h"
#include "interfaces/web/putmembers.h"

namespace {

constexpr const char* kSystemSettingsGroup = "system_settings";

template <class Record>
bool allowedBy(std::string Record::*field, const std::string& value) {
    return recordTable<Record>().find(field)->rule.accepts(value);
}

// The record of the hub that holds a field of the put.
template <class Record>
Record storedRecord(const HubFaces& faces);
template <>
SystemSetting storedRecord(const HubFaces& faces) {
    return faces.device.GetSystemSetting();
}
template <>
StandbySetting storedRecord(const HubFaces& faces) {
    return faces.standby.GetStandbySetting();
}
template <>
TelnetSetting storedRecord(const HubFaces& faces) {
    return faces.accounts.GetTelnetSetting();
}
template <>
SshSetting storedRecord(const HubFaces& faces) {
    return faces.accounts.GetSshSetting();
}

// A key of the put: the hub's setter (which checks the value), and the naming of its table
// line in the ask around it, with the text the field holds before.
struct SystemMember {
    const char* key;
    // The hub's answer: kNotStored when the database refused the change.
    int (*apply)(const HubFaces& faces, const std::string& value);
    void (*ask)(Ask& ask, const HubFaces& faces, const std::string& value);
};

template <class Record, std::string Record::*field>
void askAbout(Ask& ask, const HubFaces& faces, const std::string& value) {
    ask.line(settingOf(field), 0, value, storedRecord<Record>(faces).*field);
}

template <class Record, std::string Record::*field>
SystemMember member(int (*apply)(const HubFaces& faces, const std::string& value)) {
    return {settingOf(field).webKey, apply, &askAbout<Record, field>};
}

// The keys before a power request, which ends the put (the blink before them).
const SystemMember kIdentityMembers[] = {
    member<SystemSetting, &SystemSetting::devicename>(
        [](const HubFaces& faces, const std::string& value) {
            return faces.accounts.setDeviceName(value);
        }),
};

// The keys after it.
const SystemMember kPolicyMembers[] = {
    member<SystemSetting, &SystemSetting::volume>(
        [](const HubFaces& faces, const std::string& value) {
            return faces.outputs.SetSystemVolume(PutWholeNumber(value));
        }),
    member<SystemSetting, &SystemSetting::autostandby>(
        [](const HubFaces& faces, const std::string& value) {
            return faces.standby.SetAutoStandby(value);
        }),
    member<SystemSetting, &SystemSetting::autostandby_time>(
        [](const HubFaces& faces, const std::string& value) {
            return faces.standby.SetAutoStandbyTime(value);
        }),
    member<StandbySetting, &StandbySetting::network_standby>(
        [](const HubFaces& faces, const std::string& value) {
            return faces.standby.SetNetworkStandby(value);
        }),
    member<StandbySetting, &StandbySetting::network_standby_time>(
        [](const HubFaces& faces, const std::string& value) {
            return faces.standby.SetNetworkStandbyTime(value);
        }),
    member<StandbySetting, &StandbySetting::low_power_standby>(
        [](const HubFaces& faces, const std::string& value) {
            return faces.standby.SetLowPowerStandby(value, StandbyControl::ModeFollows::Always);
        }),
    member<StandbySetting, &StandbySetting::low_power_standby_time>(
        [](const HubFaces& faces, const std::string& value) {
            return faces.standby.SetLowPowerStandbyTime(value);
        }),
    member<StandbySetting, &StandbySetting::audio_signal_detect>(
        [](const HubFaces& faces, const std::string& value) {
            return faces.standby.SetAudioSignalDetect(value);
        }),
    member<SystemSetting, &SystemSetting::audio_signal_detect_level>(
        [](const HubFaces& faces, const std::string& value) {
            return faces.standby.SetAudioSignalDetectLevel(value);
        }),
    member<SystemSetting, &SystemSetting::trigger>(
        [](const HubFaces& faces, const std::string& value) {
            return allowedBy(&SystemSetting::trigger, value) ? faces.standby.SetTrigger(value) : 0;
        }),
    member<SystemSetting, &SystemSetting::trigger_mode>(
        [](const HubFaces& faces, const std::string& value) {
            const int result = faces.standby.SetTriggerMode(value);
            faces.standby.ReconsiderTrigger();
            return result;
        }),
    member<SystemSetting, &SystemSetting::trigger_operation>(
        [](const HubFaces& faces, const std::string& value) {
            return faces.standby.SetTriggerOperation(value);
        }),
    member<TelnetSetting, &TelnetSetting::enabled>(
        [](const HubFaces& faces, const std::string& value) {
            if (!allowedBy(&TelnetSetting::enabled, value))
                return 0;
            if (faces.accounts.SetTelnetEnabled(value) != 0)
                return kNotStored;
            ApiControl& server = ApiControl::getInstance();
            if (value == settingOf(&TelnetSetting::enabled).rule.switchWord(false))
                server.requestStop();
            else if (!server.isRunning())
                server.start();
            return 0;
        }),
    member<SshSetting, &SshSetting::enabled>([](const HubFaces& faces, const std::string& value) {
        if (!allowedBy(&SshSetting::enabled, value))
            return 0;
        // The service follows only a switch the database holds.
        if (faces.accounts.SetSshEnabled(value) != 0)
            return kNotStored;
        if (value == settingOf(&SshSetting::enabled).rule.switchWord(true))
            Tools::RestartSshd();
        else
            Tools::StopSshd();
        return 0;
    }),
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
    // A web request for a power change skips the one report that would show the old state.
    if (faces.device.TakeSkippedSystemReport())
        return 0;
    addType(response, "system_settings");
    if (!webUserLoggedIn()) {
        addLoginStatus(response);
        return -1;
    }
    const NetworkInfo known = faces.network.GetNetworkInfo();
    if (known.ipAddress.empty() || known.netmask.empty())
        faces.network.UpdateNetworkInfo();
    const NetworkInfo network = faces.network.GetNetworkInfo();
    const std::string userName = faces.accounts.GetUserRecord().username;
    const std::string telnet = faces.accounts.GetTelnetSetting().enabled;
    const std::string ssh = faces.accounts.GetSshSetting().enabled;
    const int clipHold = faces.network.GetConfigSetting().clip_hold_time;

    std::string uptime;
    if (!DeviceControl::ReadUptime(uptime))
        uptime = "0";
    const bool powered = faces.standby.IsPowerOn();
    const NetworkInfo staticAddress = faces.network.GetStaticAddress();
    const std::string temperature = std::to_string(faces.device.GetReportedTemperature());
    const SystemSetting system = faces.device.GetSystemSetting();
    const StandbySetting standby = faces.standby.GetStandbySetting();
    const DeviceState device = faces.device.GetDeviceState();
    const int fsCheck = faces.device.GetUsbUpdateState().fsCheck;

    const auto add = [response](const char* key, const std::string& value) {
        cJSON_AddStringToObject(response, key, value.c_str());
    };
    const auto addSystem = [&](std::string SystemSetting::*field) {
        add(settingOf(field).webKey, system.*field);
    };
    const auto addStandby = [&](std::string StandbySetting::*field) {
        add(settingOf(field).webKey, standby.*field);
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
    add("ipmode", wordOf<OnOff>(network.dhcp) == OnOff::On ? "dhcp" : "static");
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
    LOG_DEBUG("System:");
    // False once a member could not be stored: the members after it are left alone.
    const auto applyMembers = [&](const auto& members) {
        for (const SystemMember& member : members) {
            std::string value;
            if (!PutText(request, member.key, value))
                continue;
            LOG_DEBUG("%s: %s", member.key, LogExcerpt(value).c_str());
            // What the hub refused is not shown to the other ports.
            Ask ask(feed, Show::UnlessRefused);
            member.ask(ask, faces, value);
            if (member.apply(faces, value) == kNotStored)
                return false;
        }
        return true;
    };

    // The blink is the panel's state, not stored: any other word leaves it as it is.
    std::string blink;
    if (PutText(request, "blink", blink)) {
        LOG_DEBUG("blink: %s", LogExcerpt(blink).c_str());
        if (const std::optional<Switch> word = wordOf<Switch>(blink)) {
            faces.device.SetBlink(blink);
            feed.publish(Notice{Notice::Kind::Blink, *word == Switch::Enabled});
        }
    }
    if (!applyMembers(kIdentityMembers))
        return answerNotStored(response, kSystemSettingsGroup);
    std::string standby;
    if (PutText(request, "system_standby", standby)) {
        if (faces.standby.TriggerStandbyActive()) {
            LOG_INFO("In standby trigger state, unable to control power on/off");
        } else {
            // The power change pushes the new state; the read before it would show the old.
            faces.device.SkipNextSystemReport();
            const bool on = standby == "disabled";
            faces.standby.sendEvent(on ? PowerRequest::kPowerOn : PowerRequest::kNetworkStandby);
            feed.publish(Notice{Notice::Kind::PowerAsked, on});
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
        if (faces.network.SetClipHoldTime(seconds) == kNotStored)
            return answerNotStored(response, kSystemSettingsGroup);
        // Shown once the hold time is the one put. The key/value options are stored apart from
        // the commits of the records, so the ask is made once the hub answered.
        if (faces.network.GetConfigSetting().clip_hold_time == seconds) {
            Ask ask(feed, Show::Always);
            ask.line(clipHoldSetting, 0, std::to_string(seconds));
        }
    }
    return 0;
}

bool SystemConfigure::applyIpMode(const cJSON* request, const std::string& mode) {
    LOG_INFO("------------------- ip mode: %s --------------", LogExcerpt(mode).c_str());
    if (mode == "dhcp") {
        faces.network.ClearNetworkAddress();
        feed.publish(Notice{Notice::Kind::DhcpAsked});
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
        if (faces.network.SetStaticAddress(texts[0], texts[1], texts[2], texts[3]) != 0)
            return false;
        feed.publish(Notice{Notice::Kind::StaticAsked});
        // The addresses are stored apart from the commits of the records, as the options are:
        // the ask names the texts put once they are stored.
        Ask ask(feed, Show::Always);
        for (size_t k = 0; k < kAddressCount; ++k) {
            if (!texts[k].empty())
                ask.line(settingOf(kStaticAddresses[k].value), 0, texts[k]);
        }
    }
    faces.network.SetIpMode(mode);
    ConfigPageHandle::getInstance().UpdateNetStatus();
    return true;
}
