/*
 * Gives access to the system row's record: reads go through the guarded record and return copies
 * or answers, store also writes the database, and hold touches only the record.
 */
#include "control/systemsettings.h"

#include "control/standbypolicy.h"
#include "control/storedchange.h"

std::string SystemSettings::field(std::string SystemSetting::*member) const {
    return record_.read([member](const SystemSetting& system) { return system.*member; });
}

bool SystemSettings::store(std::string SystemSetting::*member, const std::string& value) {
    return StoredChange().set(record_, member, value).commit();
}

void SystemSettings::hold(std::string SystemSetting::*member, const std::string& value) {
    record_.write([&](SystemSetting& system) { system.*member = value; });
}

// Both trigger fields are tested inside one read, so the switch and the operation come from the
// same moment and not from either side of a change.
bool SystemSettings::triggerArmedFor(TriggerOperation operation) const {
    return record_.read(
        [operation](const SystemSetting& system) { return triggerArmedFor(system, operation); });
}

bool SystemSettings::triggerArmedFor(const SystemSetting& system, TriggerOperation operation) {
    return wordOf<OnOff>(system.trigger) == OnOff::On &&
           wordOf<TriggerOperation>(system.trigger_operation) == operation;
}

bool SystemSettings::triggerArmedForStandby() const {
    return record_.read([](const SystemSetting& system) {
        return wordOf<OnOff>(system.trigger) == OnOff::On &&
               StandbyPolicy::isStandbyOperation(system.trigger_operation);
    });
}
