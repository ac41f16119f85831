// Handlers that no table entry reaches: power by word, the panel lock, the telnet login
// switch and time-out, and the API power-control switch. Each answers the asker only.
#include "interfaces/text/apicommand.h"

#include "control/powerrequest.h"
#include "foundation/printabletext.h"
#include "foundation/settingtables.h"
#include "interfaces/text/argumentwords.h"
#include "interfaces/text/concernshown.h"

namespace {

// One telnet setting, stored: false when the database refused it.
bool storeTelnetSetting(NetworkControl& network, std::string TelnetSetting::*field,
                        const std::string& value) {
    return network.SetTelnetValue(field, value) == 0;
}

}  // namespace

// The words are compared exactly, with no trimming and no change of case, so "on" or "ON " matches
// nothing. An argument outside ON, OFF and STA ends the handler without a reply.
void ApiCommand::ApiPower(const std::string& args) {
    StandbyControl& control = faces.standby;
    if (args == "ON" || args == "OFF") {
        const bool on = args == "ON";
        // The result of the switch is not consulted: the reply names what was asked for, while STA
        // reads the state from the control itself.
        control.powerControlInterface(on ? 1 : 0);
        reply(on ? "Power On Device\r\n" : "Power Off Device\r\n");
        showConcern(Concern::System);
    } else if (args == "STA") {
        reply(control.IsPowerOn() ? "Device Power: ON\r\n" : "Device Power: OFF\r\n");
    }
}

void ApiCommand::ApiLock(const std::string&) {
    reply("Lock\r\n");
}

void ApiCommand::ApiUnlock(const std::string&) {
    reply("Unlock\r\n");
}

// FindFirstWord yields the position in the list, so the order of the words is tied to the case
// numbers: "on" is 0, "off" is 1 and "sta" is 2. Reordering the list without the cases would swap
// their meaning.
void ApiCommand::ApiIpLoginSet(const std::string& args) {
    const int word = FindFirstWord(args, {"on", "off", "sta"});
    switch (word) {
        case 0:
        case 1: {
            const char* value = word == 0 ? "on" : "off";
            if (storeTelnetSetting(faces.network, &TelnetSetting::needLogin, value))
                reply("%s %s\r\n", settingOf(&TelnetSetting::needLogin).textWord, value);
            else
                reply("Invalid value\r\n");
            break;
        }
        case 2:
            reply("%s %s\r\n", settingOf(&TelnetSetting::needLogin).textWord,
                  faces.accounts.GetTelnetSetting().needLogin.c_str());
            break;
        default:
            reply("Invalid value\r\n");
            break;
    }
}

// As in ApiIpLoginSet, the case numbers follow the order of the word list. The stored and answered
// word comes from the setting's rule, so both agree with the settings table.
void ApiCommand::ApiPwCtrlSet(const std::string& args) {
    StandbyControl& control = faces.standby;
    const SettingField<StandbyApiSetting>& pwctrl = settingOf(&StandbyApiSetting::pwctrl);
    const int word = FindFirstWord(args, {"on", "off", "sta"});
    switch (word) {
        case 0:
        case 1: {
            const bool on = word == 0;
            const std::string& value = pwctrl.rule.switchWord(on);
            // A refused store leaves before the power event, so a failed "off" does not also power
            // the device on.
            if (control.SetStandbyApiPwctrl(value) == kNotStored) {
                reply("Invalid Command:%s\r\n", PrintableText(args).c_str());
                break;
            }
            // Turning the switch off also sends a power-on request; turning it on sends no event.
            if (!on)
                control.sendEvent(PowerRequest::kPowerOn);
            reply("%s %s\r\n", pwctrl.textWord, value.c_str());
            break;
        }
        case 2:
            replySetting(pwctrl.textWord);
            break;
        default:
            reply("Invalid Command:%s\r\n", PrintableText(args).c_str());
            break;
    }
}

// The answer for "sta" must come before the number is parsed. It is taken for any text that
// contains these letters, so "[sta]" and "sta" give the same status line.
void ApiCommand::ApiIpTimeoutSet(const std::string& args) {
    const std::string word = TrimWhitespace(args);
    if (word.empty()) {
        reply("Invalid value\r\n");
        return;
    }
    if (word.find("sta") != std::string::npos) {
        reply("%s %s\r\n", settingOf(&TelnetSetting::timeout).textWord,
              faces.accounts.GetTelnetSetting().timeout.c_str());
        return;
    }
    const SettingField<TelnetSetting>& timeout = settingOf(&TelnetSetting::timeout);
    const int seconds = ParseDecimal(word);
    // The bounds belong to the setting's rule in the table; a change of range is made there and
    // not here.
    if (!timeout.rule.allows(seconds)) {
        reply("Invalid value\r\n");
        return;
    }
    // What is stored is the parsed number written out again, not the argument's own text, so the
    // stored value and the reply show the same number.
    if (!storeTelnetSetting(faces.network, &TelnetSetting::timeout, std::to_string(seconds))) {
        reply("Invalid value\r\n");
        return;
    }
    reply("%s %d\r\n", timeout.textWord, seconds);
}
