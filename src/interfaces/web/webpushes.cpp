#include "interfaces/web/webpushes.h"

#include <memory>

#include <cjson/cJSON.h>

#include "foundation/logging.h"
#include "interfaces/web/constants.h"
#include "interfaces/web/settingsgroups.h"
#include "interfaces/web/wshandle.h"

namespace {

// "codeValue" of a power-off, by whether the audio signal detection was on.
constexpr int kPowerOffCode = 700;
constexpr int kPowerOffBySignalCode = 702;
// "error" of the update's failure reasons.
constexpr int kUpdateErrors[] = {604, 603, 602, 605};
constexpr int kFsCheckDone = 100;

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

void broadcast(const cJSON* object) {
    WSHandle::getInstance().BroadcastMessage(printed(object));
}

// A push of the hub's own, logged under what it shows: a group's word or the message.
void broadcastLogged(const std::string& shown, const cJSON* object) {
    const std::string text = printed(object);
    LOG_DEBUG("sendboardcast type: %s response: %s", shown.c_str(), text.c_str());
    WSHandle::getInstance().BroadcastMessage(text);
}

}  // namespace

void WebPushes::showSettingsGroup(Concern concern) {
    const JsonPtr object(cJSON_CreateObject());
    ReadSettingsGroup(concern, faces_, object.get());
    broadcastLogged(settingsGroupWord(concern), object.get());
}

void WebPushes::showUpdateStatus() {
    const JsonPtr object(cJSON_CreateObject());
    addUpdateStatus(object.get());
    broadcastLogged("update_status", object.get());
}

void WebPushes::showMessage(const std::string& text) {
    const JsonPtr object(cJSON_CreateObject());
    cJSON_AddStringToObject(object.get(), "type", "MessageType");
    cJSON_AddStringToObject(object.get(), "value", text.c_str());
    broadcastLogged(text, object.get());
}

void WebPushes::showPowerStatus(bool on, bool signalSense) {
    const JsonPtr object(cJSON_CreateObject());
    cJSON_AddStringToObject(object.get(), "type", "power_status");
    cJSON_AddStringToObject(object.get(), "status", on ? "poweron" : "poweroff");
    if (!on)
        cJSON_AddNumberToObject(object.get(), "codeValue",
                                signalSense ? kPowerOffBySignalCode : kPowerOffCode);
    broadcast(object.get());
}

void WebPushes::showTemperature(int degrees) {
    const JsonPtr object(cJSON_CreateObject());
    cJSON_AddStringToObject(object.get(), "temperature", std::to_string(degrees).c_str());
    broadcast(object.get());
}

void WebPushes::addUpdateStatus(cJSON* object) {
    DeviceControl& device = faces_.device;
    const UsbUpdateState update = device.GetUsbUpdateState();
    cJSON_AddStringToObject(object, "type", "usb_update");
    switch (update.state) {
        case 1:
            cJSON_AddNumberToObject(object, "status", kUpdateRunning);
            break;
        case 3:
            cJSON_AddNumberToObject(object, "status", kUpdateFailed);
            if (update.reason >= 0 && update.reason < 4)
                cJSON_AddNumberToObject(object, "error", kUpdateErrors[update.reason]);
            break;
        case 2:
            cJSON_AddNumberToObject(object, "status", kUpdateSucceeded);
            break;
        default:
            if (update.fsCheck == 0 && device.GetFsCheckProgress() == kFsCheckDone)
                cJSON_AddNumberToObject(object, "status", kUpdateIdle);
            break;
    }
}
