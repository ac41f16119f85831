#pragma once

#include <string>

#include "interfaces/web/configure.h"

// The web settings group "system_settings": identity, power and network state and the standby,
// trigger and service policy as one flat object. A put hands each key it carries to the hub's
// setter that owns it and announces what the hub took on the text connections; a power request
// ends the put, and its answer is left to the power change's own push.
class SystemConfigure : public Configure {
public:
    using Configure::Configure;

    int GetConfigure(cJSON* response) override;
    int SetConfigure(cJSON* request, cJSON* response) override;

private:
    // DHCP, or the static addresses the request carries, and the network set up anew; nothing
    // at all when an address is refused. False, nothing changed, when the addresses could not
    // be stored.
    bool applyIpMode(const cJSON* request, const std::string& mode);
};
