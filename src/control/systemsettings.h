#pragma once

#include <string>

#include "control/guarded.h"
#include "foundation/settingrecords.h"
#include "foundation/settingwords.h"

// The system row: the unit's identity, the amplifier volume step, the auto-standby countdown,
// the trigger and the signal detect level. The standby setters change its countdown and trigger
// fields together with the standby records, in one stored change (PolicyEdit).
class SystemSettings {
public:
    Guarded<SystemSetting>& record() { return record_; }
    SystemSetting get() const { return record_.get(); }
    std::string field(std::string SystemSetting::*member) const;
    // The column stores the value, then the record takes it: false, nothing changed, when the
    // database refused it.
    bool store(std::string SystemSetting::*member, const std::string& value);
    // The record alone takes the value: one the unit keeps elsewhere (flash, the live
    // interface), or one the countdown follows without storing it.
    void hold(std::string SystemSetting::*member, const std::string& value);
    // The trigger is on and does this operation.
    bool triggerArmedFor(TriggerOperation operation) const;
    static bool triggerArmedFor(const SystemSetting& system, TriggerOperation operation);
    // The trigger is on and puts the unit into network or low-power standby.
    bool triggerArmedForStandby() const;

private:
    Guarded<SystemSetting> record_;
};
