#pragma once

#include <string>

#include "control/guarded.h"
#include "foundation/settingrecords.h"

// The standby policy's records: which standby a missing signal leads to and after how long,
// whether a signal wakes the unit, and the text commands' standby mode and power-control switch.
class StandbyPolicy {
public:
    Guarded<StandbySetting>& standby() { return standby_; }
    Guarded<StandbyApiSetting>& api() { return api_; }
    StandbySetting getStandby() const { return standby_.get(); }
    StandbyApiSetting getApi() const { return api_.get(); }
    // A signal on an input wakes the unit, and its absence is why it went to standby.
    bool signalSense() const;
    // The column stores the value, then the record takes it: false, nothing changed, when the
    // database refused it.
    bool store(std::string StandbySetting::*member, const std::string& value);
    bool store(std::string StandbyApiSetting::*member, const std::string& value);

    // The standby mode the standby values make: "Net", "Eco" or "Off".
    static const char* modeOf(const StandbySetting& standby);
    static bool isStandbyOperation(const std::string& operation);

private:
    Guarded<StandbySetting> standby_;
    Guarded<StandbyApiSetting> api_;
};
