#include "control/systemcontrol.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include <cjson/cJSON.h>

#include "control/constants.h"
#include "foundation/logging.h"
#include "foundation/textfile.h"
#include "foundation/textnumber.h"

namespace {

constexpr int kPowerOffCode = 700;
constexpr int kPowerOffBySignalCode = 702;

struct JsonDeleter {
    void operator()(cJSON* json) const { cJSON_Delete(json); }
};
using JsonPtr = std::unique_ptr<cJSON, JsonDeleter>;

struct TextDeleter {
    void operator()(char* text) const { cJSON_free(text); }
};

// The object printed without blanks or line ends.
std::string printed(const cJSON* object) {
    const std::unique_ptr<char, TextDeleter> text(cJSON_PrintUnformatted(object));
    return text ? text.get() : "{}";
}

const char* eventName(int kind) {
    switch (kind) {
        case SystemControl::TemperatureType:
            return "TemperatureType";
        case SystemControl::VoltageType:
            return "VoltageType";
        case SystemControl::MessageType:
            return "MessageType";
        case SystemControl::PowerProtected:
            return "PowerProtected";
        default:
            return "Unknown";
    }
}

}  // namespace

void SystemControl::pushToWeb(const std::string& text) {
    if (links.web)
        links.web->BroadcastMessage(text);
}

int SystemControl::notifyWebPageInfo(int kind, const std::string& text) {
    if (!accounts.webUserLoggedIn())
        return 0;
    const JsonPtr object(cJSON_CreateObject());
    if (kind != UpdateWebPageType) {
        cJSON_AddStringToObject(object.get(), "type", eventName(kind));
        cJSON_AddStringToObject(object.get(), "value", text.c_str());
    } else if (links.web) {
        links.web->AddSettingsGroup(text, object.get());
    }
    const std::string message = printed(object.get());
    LOG_DEBUG("sendboardcast type: %s response: %s", text.c_str(), message.c_str());
    pushToWeb(message);
    return 0;
}

int SystemControl::NotifyWebPageOnChange(int kind, const std::string& text) {
    if (BroadcastEnabled())
        notifyWebPageInfo(kind, text);
    return 0;
}

bool SystemControl::BroadcastEnabled() {
    return links.texts && links.texts->BroadcastEnabled();
}

int SystemControl::NotifyPowerStatus(int on) {
    const JsonPtr object(cJSON_CreateObject());
    cJSON_AddStringToObject(object.get(), "type", "power_status");
    cJSON_AddStringToObject(object.get(), "status", on ? "poweron" : "poweroff");
    if (!on) {
        const bool bySignal = standbyPolicy.signalSense();
        cJSON_AddNumberToObject(object.get(), "codeValue",
                                bySignal ? kPowerOffBySignalCode : kPowerOffCode);
    }
    pushToWeb(printed(object.get()));
    return 0;
}

int SystemControl::NotifyTemperature() {
    const JsonPtr object(cJSON_CreateObject());
    cJSON_AddStringToObject(object.get(), "temperature",
                            std::to_string(temperature.load()).c_str());
    pushToWeb(printed(object.get()));
    return 0;
}

int SystemControl::GetTemperature() {
    // The sensors' inputs mean nothing while the unit is off.
    return dspReady && adc ? adc->GetTemperature() : -1;
}

bool DeviceControl::ReadUptime(std::string& seconds) {
    std::string text;
    if (!readTextFile(kUptimePath, text) || text.empty())
        return false;
    seconds = text.substr(0, text.find_first_of(".\n"));
    return true;
}

std::string SystemControl::GetUptime() {
    std::string seconds;
    if (ReadUptime(seconds))
        uptime.set(seconds);
    else
        seconds = uptime.get();
    // Never read: the unit has been up for no known time.
    int total = 0;
    parseLeadingInt(seconds, total);
    return FormatUptime(total);
}

std::string SystemControl::FormatUptime(int seconds) {
    char text[32];
    snprintf(text, sizeof text, "%d:%02d:%02d:%02d", seconds / 86400, seconds % 86400 / 3600,
             seconds % 3600 / 60, seconds % 60);
    return text;
}
