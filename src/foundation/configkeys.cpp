#include "foundation/configkeys.h"

const std::vector<ConfigKey>& configKeys() {
    static const std::vector<ConfigKey> keys = {
        // "1" while changes are announced to the other text connections and the web clients.
        {"broadcast_enable", "1"},
        // Seconds, 1..60, that an input's clip indication is held.
        {"clip_hold_time", "10"},
        // The static network configuration.
        {"static_ip", "192.168.1.254"},
        {"static_netmask", "255.255.255.0"},
        {"static_gateway", "192.168.1.1"},
        {"static_dns", "192.168.1.1"},
    };
    return keys;
}

std::string configDefault(const std::string& key) {
    for (const ConfigKey& entry : configKeys()) {
        if (key == entry.key)
            return entry.defaultValue;
    }
    return "";
}
