#include "interfaces/web/configconfigure.h"

#include <algorithm>
#include <string>

#include <cjson/cJSON.h>

#include "control/configpagehandle.h"
#include "control/systemcontrol.h"
#include "foundation/logging.h"

namespace {

// The MAC address's last characters that name the unit in its product identifier.
constexpr size_t kSkuMacDigits = 6;

}  // namespace

int ConfigConfigure::GetConfigure(cJSON* response) {
    SystemControl& hub = SystemControl::getInstance();
    std::string model;
    std::string mac;
    hub.withRecords([&] {
        model = hub.system.devicemodel;
        mac = hub.system.macaddress;
    });
    mac.erase(std::remove(mac.begin(), mac.end(), ':'), mac.end());
    if (mac.size() < kSkuMacDigits) {
        LOG_ERROR("invalid MAC address: %s", mac.c_str());
        cJSON_AddStringToObject(response, "sku_id", model.c_str());
        return 0;
    }
    const std::string sku = model + "-" + mac.substr(mac.size() - kSkuMacDigits);
    cJSON_AddStringToObject(response, "sku_id", sku.c_str());
    return 0;
}

int ConfigConfigure::SetConfigure(cJSON* request, cJSON* response) {
    cJSON_AddStringToObject(response, "type", "configure");
    ConfigPageHandle::getInstance().HandleConfigRequest(request, response);
    return 0;
}
