// Power, standby and trigger commands: switching the unit on and into standby, the standby
// mode PWOFF uses, auto standby on missing signal, the trigger policy, reboot and reset.
#include "interfaces/text/apicommand.h"

#include <optional>
#include <vector>

#include "control/powerrequest.h"
#include "foundation/clock.h"
#include "foundation/printabletext.h"
#include "foundation/settingtables.h"
#include "foundation/settingwords.h"
#include "foundation/tools.h"
#include "interfaces/text/argumentwords.h"
#include "interfaces/text/concernshown.h"
#include "interfaces/text/triggeroperationwords.h"

namespace {

// Mreset and Reboot wait this long after their reply, so that it reaches the clients.
constexpr int kShutdownPauseMs = 1000;

// The auto-standby kinds as NoSignalSet and NoSignalTime name them, with their stored switch
// and time.
struct StandbyKind {
    const char* word;
    std::string StandbySetting::*enabled;
    std::string StandbySetting::*minutes;
    int (StandbyControl::*setEnabled)(const std::string&);
    int (StandbyControl::*setMinutes)(const std::string&);
};

constexpr StandbyKind kStandbyKinds[] = {
    {"Network", &StandbySetting::network_standby, &StandbySetting::network_standby_time,
     &StandbyControl::SetNetworkStandby, &StandbyControl::SetNetworkStandbyTime},
    {"Lowpower", &StandbySetting::low_power_standby, &StandbySetting::low_power_standby_time,
     &StandbyControl::SetLowPowerStandby, &StandbyControl::SetLowPowerStandbyTime},
};

// The first kind whose word occurs in the argument; null for neither.
const StandbyKind* standbyKindIn(const std::string& args) {
    for (const StandbyKind& kind : kStandbyKinds) {
        if (args.find(kind.word) != std::string::npos)
            return &kind;
    }
    return nullptr;
}

// One of the words the system row's field stores, as typed.
bool takes(std::string SystemSetting::*field, const std::string& word) {
    return settingOf(field).rule.check(word) == FieldRule::Check::Ok;
}

// What follows the keyword when the argument begins with it and a blank follows, trimmed;
// false otherwise ("Mode nc" gives "nc" for Mode, "Modenc" nothing).
bool keywordValue(const std::string& args, const std::string& keyword, std::string& value) {
    if (args.size() <= keyword.size() || args.compare(0, keyword.size(), keyword) != 0 ||
        args[keyword.size()] != ' ')
        return false;
    value = TrimWhitespace(args.substr(keyword.size()));
    return true;
}

}  // namespace

void ApiCommand::replySetting(const char* word) {
    reply("%s %s\r\n", word, faces.standby.GetSettingByWord(word).c_str());
}

void ApiCommand::ApiPwOn(const std::string&) {
    // The answer comes once the unit is on.
    runAside([&standby = faces.standby] { standby.powerControlInterface(1); },
             [this] {
                 replyAndBroadcast("Pwr on\r\n");
                 showConcern(Concern::System);
             });
}

void ApiCommand::ApiPwOff(const std::string&) {
    const std::optional<StandbyMode> mode = wordOf<StandbyMode>(faces.standby.GetStandbyApiMode());
    if (mode == StandbyMode::Eco) {
        faces.standby.sendEvent(PowerRequest::kLowPowerStandby);
        replyAndBroadcast("Pwr off\r\n");
    } else if (mode == StandbyMode::Net) {
        faces.standby.sendEvent(PowerRequest::kNetworkStandby);
        replyAndBroadcast("Pwr off\r\n");
    } else if (mode == StandbyMode::Off) {
        reply("StbyMode is off\r\n");
    }
    showConcern(Concern::System);
}

void ApiCommand::ApiPwSta(const std::string&) {
    reply(faces.standby.IsPowerOn() ? "Pwr on\r\n" : "Pwr off\r\n");
}

void ApiCommand::ApiStndby(const std::string&) {
    replyAndBroadcast("StndBy 1\r\n");
    faces.standby.sendEvent(PowerRequest::kLowPowerStandby);
}

void ApiCommand::ApiStbyModeSet(const std::string& args) {
    StandbyControl& control = faces.standby;
    // A mode that could not be stored is refused, before it is announced.
    const auto refused = [&] { reply("Invalid Command:%s\r\n", PrintableText(args).c_str()); };
    // The modes are typed as stored, and searched for before "sta".
    const std::vector<std::string>& modes =
        settingOf(&StandbyApiSetting::stbymode).rule.allowedWords();
    const int mode = FindFirstWord(args, modes);
    if (mode >= 0) {
        const std::string& chosen = modes[static_cast<size_t>(mode)];
        if (control.SetStandbyMode(chosen) != 0)
            refused();
        else
            replyAndBroadcast("StbyMode %s\r\n", Tools::ToLower(chosen).c_str());
    } else if (args.find("sta") != std::string::npos) {
        reply("StbyMode %s\r\n", Tools::ToLower(control.GetStandbyApiMode()).c_str());
    } else {
        refused();
    }
    showConcern(Concern::System);
}

void ApiCommand::ApiNoSignalSet(const std::string& args) {
    if (const StandbyKind* kind = standbyKindIn(args)) {
        const bool on = args.find("ON") != std::string::npos;
        if (on || args.find("OFF") != std::string::npos) {
            const std::string& value = settingOf(kind->enabled).rule.switchWord(on);
            if ((faces.standby.*kind->setEnabled)(value) == kNotStored)
                reply("Invalid value\r\n");
            else
                replyAndBroadcast("NoSignalSet %s %d\r\n", kind->word, on ? 1 : 0);
        } else {
            reply("Invalid value\r\n");
        }
    }
    showConcern(Concern::System);
}

void ApiCommand::ApiNoSignalTimeSet(const std::string& args) {
    const StandbyKind* kind = standbyKindIn(args);
    const size_t blank = args.rfind(' ');
    int minutes = 0;
    // The value is the last word, and the kind's word itself is none.
    if (!kind || blank == std::string::npos || args.compare(blank + 1, 1, kind->word, 1) == 0 ||
        !func_isInt(args.substr(blank + 1), minutes) ||
        minutes < settingOf(kind->minutes).typedLow() ||
        minutes > settingOf(kind->minutes).typedHigh()) {
        reply("Invalid value\r\n");
    } else if ((faces.standby.*kind->setMinutes)(std::to_string(minutes)) != 0) {
        // The number as it was checked and announced, not the typed text: "5e3" would read
        // as 5 here and as 5000 where the countdown reads the stored time.
        reply("Invalid value\r\n");
    } else {
        replyAndBroadcast("NoSignalTime %s %d\r\n", kind->word, minutes);
    }
    showConcern(Concern::System);
}

void ApiCommand::ApiTriggerSet(const std::string& args) {
    if (args.empty())
        return;
    StandbyControl& control = faces.standby;
    const auto refused = [&] { reply("Invalid Command:%s\r\n", PrintableText(args).c_str()); };
    std::string word;
    if (args[0] == ' ') {
        word = TrimWhitespace(args);
        if (takes(&SystemSetting::trigger, word)) {
            if (control.SetTrigger(word) != 0)
                refused();
            else
                replyAndBroadcast("Trigger %s\r\n", word.c_str());
        } else if (word == "sta") {
            replySetting(settingOf(&SystemSetting::trigger).textWord);
        } else {
            refused();
        }
    } else if (keywordValue(args, "Mode", word)) {
        if (takes(&SystemSetting::trigger_mode, word)) {
            if (control.SetTriggerMode(word) != 0)
                return refused();
            replyAndBroadcast("TriggerMode %s\r\n", word.c_str());
            control.ReconsiderTrigger();
        } else if (word == "sta") {
            replySetting(settingOf(&SystemSetting::trigger_mode).textWord);
        }
    } else if (keywordValue(args, "Operation", word)) {
        if (const std::string* operation = storedTriggerOperation(word)) {
            if (control.SetTriggerOperation(*operation) < 0)
                return refused();
            replyAndBroadcast("TriggerOperation %s\r\n", word.c_str());
        }
        if (word == "sta")
            replySetting(settingOf(&SystemSetting::trigger_operation).textWord);
    }
    showConcern(Concern::System);
}

void ApiCommand::ApiMreset(const std::string&) {
    replyAndBroadcast("Mreset\r\n");
    runAside(
        [&standby = faces.standby] {
            Clock::sleepMs(kShutdownPauseMs);
            standby.resetDevice();
        },
        nullptr);
}

void ApiCommand::ApiReboot(const std::string&) {
    replyAndBroadcast("Reboot\r\n");
    runAside(
        [&standby = faces.standby] {
            Clock::sleepMs(kShutdownPauseMs);
            standby.rebootDevice();
        },
        nullptr);
}
