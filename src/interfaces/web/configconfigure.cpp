#include "interfaces/web/configconfigure.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <cjson/cJSON.h>

#include "control/configpagehandle.h"
#include "control/constants.h"
#include "foundation/logging.h"
#include "foundation/printabletext.h"

namespace {

// The MAC address's last characters that name the unit in its product identifier.
constexpr size_t kSkuMacDigits = 6;

// "status" of a restore.
constexpr int kRestored = 200;
constexpr int kRestoreNoFile = 600;
constexpr int kRestorePartly = 601;
// The settings database refused to store the configuration, as every change it refuses.
constexpr int kRestoreNotStored = 500;

// What the page asks of a request, by the words of its "changed_item".
enum class Item { Backup, Restore, ExportLogs };
const std::map<std::string, Item> kItems = {
    {"backup", Item::Backup}, {"restore", Item::Restore}, {"export_logs", Item::ExportLogs}};

// The items that the words of "changed_item" name, in order; any other element is ignored.
std::vector<Item> changedItems(const cJSON* changed) {
    std::vector<Item> items;
    if (!cJSON_IsArray(changed))
        return items;
    const cJSON* word = nullptr;
    cJSON_ArrayForEach(word, changed) {
        if (!cJSON_IsString(word))
            continue;
        const auto found = kItems.find(word->valuestring);
        if (found != kItems.end())
            items.push_back(found->second);
    }
    return items;
}

// The name under which the page fetches a file made for it: the path's text after its first '/'
// from the second character on.
std::string fetchName(const std::string& path) {
    return path.substr(path.find('/', 1) + 1);
}

void addRestoreStatus(ConfigPageHandle::UploadRestore result, cJSON* response) {
    using UploadRestore = ConfigPageHandle::UploadRestore;
    switch (result) {
        case UploadRestore::Restored:
            cJSON_AddNumberToObject(response, "status", kRestored);
            break;
        case UploadRestore::SomeRefused:
            cJSON_AddNumberToObject(response, "status", kRestorePartly);
            break;
        case UploadRestore::NoFile:
            cJSON_AddNumberToObject(response, "status", kRestoreNoFile);
            break;
        case UploadRestore::NotStored:
            cJSON_AddNumberToObject(response, "status", kRestoreNotStored);
            break;
        case UploadRestore::NoConfiguration:
            // The page has no status for it.
            break;
    }
}

}  // namespace

int ConfigConfigure::GetConfigure(cJSON* response) {
    const SystemSetting system = faces.device.GetSystemSetting();
    const std::string model = system.devicemodel;
    std::string mac = system.macaddress;
    mac.erase(std::remove(mac.begin(), mac.end(), ':'), mac.end());
    if (mac.size() < kSkuMacDigits) {
        LOG_ERROR("invalid MAC address: %s", LogExcerpt(mac).c_str());
        cJSON_AddStringToObject(response, "sku_id", model.c_str());
        return 0;
    }
    const std::string sku = model + "-" + mac.substr(mac.size() - kSkuMacDigits);
    cJSON_AddStringToObject(response, "sku_id", sku.c_str());
    return 0;
}

int ConfigConfigure::SetConfigure(cJSON* request, cJSON* response) {
    cJSON_AddStringToObject(response, "type", "configure");
    const cJSON* changed = cJSON_GetObjectItem(request, "changed_item");
    if (!changed)
        return -1;
    const std::vector<Item> items = changedItems(changed);
    // A restore must name its upload and its digest: without them nothing of the request is
    // done (requiredText throws).
    std::string upload;
    std::string md5;
    if (std::find(items.begin(), items.end(), Item::Restore) != items.end()) {
        const cJSON* restore =
            cJSON_GetObjectItem(cJSON_GetObjectItem(request, "items"), "restore");
        upload = requiredText(restore, "value");
        md5 = requiredText(restore, "md5");
    }
    ConfigPageHandle& page = ConfigPageHandle::getInstance();
    for (const Item item : items) {
        switch (item) {
            case Item::Backup: {
                // A backup that could not be written names no file to fetch.
                const std::string path = page.saveBackup();
                if (!path.empty())
                    cJSON_AddStringToObject(response, "url", fetchName(path).c_str());
                break;
            }
            case Item::Restore:
                addRestoreStatus(page.restoreUpload(upload, md5), response);
                break;
            case Item::ExportLogs:
                // A copy that failed names no file to fetch.
                if (page.exportLog())
                    cJSON_AddStringToObject(response, "url", kLogExportName);
                break;
        }
    }
    return 0;
}
