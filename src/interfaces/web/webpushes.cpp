/*
 * Renders hub events as JSON texts and broadcasts them through WSHandle. Each show method builds
 * one object in a JsonPtr, which frees it on return, and passes it to one of two helpers that turn
 * it into text. Power and temperature pushes carry just their arguments and leave no log line
 * here; settings groups, the update status and messages are logged with the text sent. No state is
 * kept between pushes.
 */
#include "interfaces/web/webpushes.h"

#include <string>

#include <cjson/cJSON.h>

#include "foundation/logging.h"
#include "interfaces/web/constants.h"
#include "interfaces/web/jsontext.h"
#include "interfaces/web/settingsgroups.h"
#include "interfaces/web/wshandle.h"

namespace {

// "codeValue" of a power-off, by whether the audio signal detection was on.
constexpr int kPowerOffCode = 700;
constexpr int kPowerOffBySignalCode = 702;
// "error" of the update's failure reasons.
constexpr int kUpdateErrorCodes[] = {604, 603, 602, 605};
// The file system check's progress once it has finished.
constexpr int kFsCheckFinished = 100;

void broadcastPush(const cJSON* object) {
    WSHandle::getInstance().BroadcastMessage(jsonText(object));
}

// A push of the hub's own, logged under what it shows: a group's word or the message.
void broadcastHubPush(const std::string& shown, const cJSON* object) {
    // Rendered once, so the line logged is exactly the text the pages get.
    const std::string text = jsonText(object);
    LOG_DEBUG("sendboardcast type: %s response: %s", shown.c_str(), text.c_str());
    WSHandle::getInstance().BroadcastMessage(text);
}

}  // namespace

void WebPushes::showSettingsGroup(Concern concern) {
    const JsonPtr object(cJSON_CreateObject());
    ReadSettingsGroup(concern, faces_, object.get());
    broadcastHubPush(settingsGroupWord(concern), object.get());
}

void WebPushes::showUpdateStatus() {
    const JsonPtr object(cJSON_CreateObject());
    addUpdateStatus(object.get());
    broadcastHubPush("update_status", object.get());
}

void WebPushes::showMessage(const std::string& text) {
    const JsonPtr object(cJSON_CreateObject());
    cJSON_AddStringToObject(object.get(), "type", "MessageType");
    cJSON_AddStringToObject(object.get(), "value", text.c_str());
    broadcastHubPush(text, object.get());
}

// signalSense counts only for a power-off: (false, true) gives "poweroff" with codeValue 702,
// (false, false) gives 700, and a power-on carries no codeValue at all.
void WebPushes::showPowerStatus(bool on, bool signalSense) {
    const JsonPtr object(cJSON_CreateObject());
    cJSON_AddStringToObject(object.get(), "type", "power_status");
    cJSON_AddStringToObject(object.get(), "status", on ? "poweron" : "poweroff");
    if (!on)
        cJSON_AddNumberToObject(object.get(), "codeValue",
                                signalSense ? kPowerOffBySignalCode : kPowerOffCode);
    broadcastPush(object.get());
}

void WebPushes::showTemperature(int degrees) {
    const JsonPtr object(cJSON_CreateObject());
    // Sent as a JSON string, so 41 degrees reads "41" and not the number 41.
    cJSON_AddStringToObject(object.get(), "temperature", std::to_string(degrees).c_str());
    broadcastPush(object.get());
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
            // The reason indexes a table of four, so the range is checked first: reason 2 gives
            // error 602, while reason 7 or -1 sends the failed status without an "error".
            if (update.reason >= 0 && update.reason < 4)
                cJSON_AddNumberToObject(object, "error", kUpdateErrorCodes[update.reason]);
            break;
        case 2:
            cJSON_AddNumberToObject(object, "status", kUpdateSucceeded);
            break;
        default:
            // Idle is reported only once the file system check is through; until then the object
            // goes out with its "type" and no "status". The progress is asked for only when
            // fsCheck is 0.
            if (update.fsCheck == 0 && device.GetFsCheckProgress() == kFsCheckFinished)
                cJSON_AddNumberToObject(object, "status", kUpdateIdle);
            break;
    }
}
