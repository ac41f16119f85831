#include "control/standbypolicy.h"

#include "control/storedchange.h"

bool StandbyPolicy::signalSense() const {
    return standby_.read(
        [](const StandbySetting& standby) { return standby.audio_signal_detect == "enabled"; });
}

bool StandbyPolicy::store(std::string StandbySetting::*member, const std::string& value) {
    return StoredChange().set(standby_, member, value).commit();
}

bool StandbyPolicy::store(std::string StandbyApiSetting::*member, const std::string& value) {
    return StoredChange().set(api_, member, value).commit();
}

const char* StandbyPolicy::modeOf(const StandbySetting& standby) {
    if (standby.network_standby == "enabled")
        return "Net";
    return standby.low_power_standby == "enabled" ? "Eco" : "Off";
}

bool StandbyPolicy::isStandbyOperation(const std::string& operation) {
    return operation == "network_standby" || operation == "low_power_standby";
}
