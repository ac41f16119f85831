/*
 * Flattens the field tables of two record types into one list, built on the first call and then
 * shared, which configDefault searches from the front.
 */
#include "foundation/configkeys.h"

#include "foundation/settingtables.h"

namespace {

template <class Record>
void addKeys(std::vector<ConfigKey>& keys) {
    for (const SettingField<Record>& field : recordTable<Record>().fields)
        keys.push_back({field.column, field.defaultText.at(0)});
}

}  // namespace

const std::vector<ConfigKey>& configKeys() {
    static const std::vector<ConfigKey> keys = [] {
        std::vector<ConfigKey> all;
        addKeys<ConfigSetting>(all);
        addKeys<NetworkInfo>(all);
        return all;
    }();
    return keys;
}

std::string configDefault(const std::string& key) {
    for (const ConfigKey& entry : configKeys()) {
        // The std::string operand makes this compare the text, not the pointers.
        if (key == entry.key)
            return entry.defaultValue;
    }
    return "";
}
