#include "interfaces/web/configconfigure.h"

#include <algorithm>
#include <cstring>
#include <string>

#include <cjson/cJSON.h>

#include "control/configpagehandle.h"
#include "foundation/logging.h"
#include "foundation/printabletext.h"

namespace {

// The MAC address's last characters that name the unit in its product identifier.
constexpr size_t kSkuMacDigits = 6;

bool asksForRestore(const cJSON* request) {
    const cJSON* changed = cJSON_GetObjectItem(request, "changed_item");
    if (!cJSON_IsArray(changed))
        return false;
    const cJSON* item = nullptr;
    cJSON_ArrayForEach(item, changed) {
        if (cJSON_IsString(item) && strcmp(item->valuestring, "restore") == 0)
            return true;
    }
    return false;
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
    // A restore must name its upload and its digest: without them nothing of the request is
    // done (requiredText throws).
    if (asksForRestore(request)) {
        const cJSON* restore =
            cJSON_GetObjectItem(cJSON_GetObjectItem(request, "items"), "restore");
        requiredText(restore, "value");
        requiredText(restore, "md5");
    }
    ConfigPageHandle::getInstance().HandleConfigRequest(request, response);
    return 0;
}
