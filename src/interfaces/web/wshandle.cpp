#include "interfaces/web/wshandle.h"

#include <unistd.h>

#include <cjson/cJSON.h>

#include "control/systemcontrol.h"
#include "interfaces/web/settingsgroups.h"

namespace {

constexpr size_t kRecentTexts = 32;

// "status" of the update states, "error" of the failure reasons.
constexpr int kUpdateRunning = 802;
constexpr int kUpdateFailed = 801;
constexpr int kUpdateSucceeded = 800;
constexpr int kUpdateIdle = 803;
constexpr int kUpdateErrors[] = {604, 603, 602, 605};
constexpr int kFsCheckDone = 100;

}  // namespace

WSHandle& WSHandle::getInstance() {
    // Never destroyed: its thread runs until the process ends.
    static WSHandle* instance = new WSHandle();
    return *instance;
}

void WSHandle::run() {
    for (;;)
        pause();
}

void WSHandle::BroadcastMessage(const std::string& text) {
    std::lock_guard<std::mutex> lock(recentMutex);
    recent.push_back(text);
    if (recent.size() > kRecentTexts)
        recent.pop_front();
}

bool WSHandle::AddSettingsGroup(const std::string& word, cJSON* object) {
    if (word == "update_status") {
        GetUsbUpdateStatus(object);
        return true;
    }
    return ReadSettingsGroup(word, object);
}

std::vector<std::string> WSHandle::TakeBroadcastMessages() {
    std::lock_guard<std::mutex> lock(recentMutex);
    std::vector<std::string> texts(recent.begin(), recent.end());
    recent.clear();
    return texts;
}

void WSHandle::GetUsbUpdateStatus(cJSON* object) {
    SystemControl& hub = SystemControl::getInstance();
    const UsbUpdateState update = hub.withRecords([&hub] { return hub.usbUpdate; });
    if (!cJSON_HasObjectItem(object, "type"))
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
            if (update.fsCheck == 0 && hub.fsCheckProgress == kFsCheckDone)
                cJSON_AddNumberToObject(object, "status", kUpdateIdle);
            break;
    }
}
