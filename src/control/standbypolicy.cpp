/*
 * Turns the stored standby texts into answers by comparing them as table words, and writes one
 * field at a time as its own committed change.
 */
#include "control/standbypolicy.h"

#include <optional>

#include "control/storedchange.h"
#include "foundation/settingwords.h"

bool StandbyPolicy::signalSense() const {
    return standby_.read([](const StandbySetting& standby) {
        return wordOf<Switch>(standby.audio_signal_detect) == Switch::Enabled;
    });
}

// A member that the record's table does not list also gives false, before the database is asked.
bool StandbyPolicy::store(std::string StandbySetting::*member, const std::string& value) {
    return StoredChange().set(standby_, member, value).commit();
}

bool StandbyPolicy::store(std::string StandbyApiSetting::*member, const std::string& value) {
    return StoredChange().set(api_, member, value).commit();
}

const char* StandbyPolicy::modeOf(const StandbySetting& standby) {
    // Network standby is tested first, so with both standbys enabled the mode is "Net", not "Eco".
    if (wordOf<Switch>(standby.network_standby) == Switch::Enabled)
        return textOf(StandbyMode::Net);
    return textOf(wordOf<Switch>(standby.low_power_standby) == Switch::Enabled ? StandbyMode::Eco
                                                                               : StandbyMode::Off);
}

bool StandbyPolicy::isStandbyOperation(const std::string& operation) {
    // A text outside the table gives an empty optional, which equals neither word: the result is
    // false.
    const std::optional<TriggerOperation> word = wordOf<TriggerOperation>(operation);
    return word == TriggerOperation::NetworkStandby || word == TriggerOperation::LowPowerStandby;
}
