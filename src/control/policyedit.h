#pragma once

#include <string>

#include "control/guarded.h"
#include "control/storedchange.h"
#include "foundation/settingrecords.h"
#include "foundation/settingwords.h"

// What a stored change of the standby policy left: the system row as it was before, and the
// records as they are now.
struct PolicyStep {
    SystemSetting before;
    SystemSetting system;
    StandbySetting standby;
};

// One change of the standby policy: the fields of the system row and the standby records it
// stores in one transaction, and those records as they will be once it is stored, so that each
// step of a change reads what the steps before it left. Its caller serialises the policy's
// changes (SystemControl::policyMutex).
class PolicyEdit {
public:
    PolicyEdit(Guarded<SystemSetting>& system, Guarded<StandbySetting>& standby,
               Guarded<StandbyApiSetting>& api);

    PolicyEdit& set(std::string SystemSetting::*field, const std::string& value);
    PolicyEdit& set(std::string StandbySetting::*field, const std::string& value);
    PolicyEdit& set(std::string StandbyApiSetting::*field, const std::string& value);
    const SystemSetting& system() const { return nextSystem_; }
    const StandbySetting& standby() const { return nextStandby_; }
    // The change as it is once stored.
    PolicyStep step() const { return {before_, nextSystem_, nextStandby_}; }

    // The steps of the setters, each on what the edit holds so far. "enabled" or "disabled":
    // false, nothing added, when the standby already holds it.
    bool networkStandby(Switch value);
    bool lowPowerStandby(Switch value);
    // The trigger's operation, which differs from the held one.
    void triggerOperation(TriggerOperation operation);
    // "on" or "off"; the same value again is the caller's to refuse.
    void trigger(const std::string& value);
    void audioSignalDetect(const std::string& value);

    // Stores it: false, nothing changed, when the database refused it.
    bool commit() { return change_.commit(); }

private:
    // What a trigger that puts the unit into low-power standby sets: that standby alone, and
    // the auto-standby countdown with its time.
    void lowPowerTrigger();
    // The standby mode follows the standby values.
    void followMode();

    Guarded<SystemSetting>& system_;
    Guarded<StandbySetting>& standby_;
    Guarded<StandbyApiSetting>& api_;
    SystemSetting before_;
    SystemSetting nextSystem_;
    StandbySetting nextStandby_;
    StoredChange change_;
};
