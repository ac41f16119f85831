#pragma once

#include <string>
#include <vector>

// The keys of the key/value table config_settings and the values a new device gets, as their
// tables describe them (foundation/settingtables.h).
struct ConfigKey {
    const char* key;
    std::string defaultValue;
};

// In the order the start-up adds the missing ones.
const std::vector<ConfigKey>& configKeys();
// The key's default; empty for a key not in the list.
std::string configDefault(const std::string& key);
