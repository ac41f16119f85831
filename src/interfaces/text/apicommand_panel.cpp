// Front-panel blink, broadcast mode and the clip indication's release time.
#include "interfaces/text/apicommand.h"

#include <cstdio>

#include "foundation/printabletext.h"
#include "foundation/settingtables.h"
#include "foundation/settingwords.h"
#include "interfaces/text/apibroadcaster.h"
#include "interfaces/text/argumentwords.h"
#include "interfaces/text/concernshown.h"

namespace {

// The trace line of Broadcast and ClipHold on standard output.
void traceArgument(const std::string& args) {
    printf("ApiBroadcastSet: %s\n", LogExcerpt(args).c_str());
    // Standard output is usually block-buffered when it is not a terminal, so the line is pushed
    // out at once.
    fflush(stdout);
}

const char* optionWord(const char* key) {
    // The key must name a field of ConfigSetting's table, because the found row is used without a
    // null test.
    return recordTable<ConfigSetting>().find(key)->textWord;
}

}  // namespace

void ApiCommand::ApiBlinkSet(const std::string& args) {
    DeviceControl& control = faces.device;
    // The result is the position in this list, so the order of the words and the case numbers must
    // change together.
    switch (FindFirstWord(args, {"on", "off", "sta"})) {
        case 0:
            replyAndBroadcast("Blink on\r\n");
            control.SetBlink(textOf(Switch::Enabled));
            showConcern(Concern::System);
            break;
        case 1:
            replyAndBroadcast("Blink off\r\n");
            control.SetBlink(textOf(Switch::Disabled));
            showConcern(Concern::System);
            break;
        case 2:
            // A stored word that does not read as Enabled is reported as off.
            reply(wordOf<Switch>(control.GetDeviceState().blink) == Switch::Enabled
                      ? "Blink on\r\n"
                      : "Blink off\r\n");
            break;
        default:
            reply("Invalid value\r\n");
            break;
    }
}

void ApiCommand::ApiBroadcastSet(const std::string& args) {
    traceArgument(args);
    // The whole trimmed argument has to match, unlike Blink's search for a word.
    const std::string word = TrimWhitespace(args);
    NetworkControl& control = faces.network;
    ApiBroadcaster& fanOut = ApiBroadcaster::getInstance();
    if (word == "on" || word == "off") {
        const bool on = word == "on";
        // Store first, then switch the running broadcaster: a refused write returns early and
        // leaves the fan-out as it was.
        if (control.SetBroadcastEnable(on) != 0) {
            reply("Invalid Command:%s\r\n", PrintableText(args).c_str());
            return;
        }
        fanOut.enabled = on;
    }
    // The answer reads the running flag, after any change above; other words get no answer.
    if (word == "on" || word == "off" || word == "sta")
        reply("%s %s\r\n", optionWord("broadcast_enable"), fanOut.enabled ? "on" : "off");
}

void ApiCommand::ApiClipHoldSet(const std::string& args) {
    traceArgument(args);
    const std::string word = TrimWhitespace(args);
    if (word.empty())
        return;
    NetworkControl& control = faces.network;
    const char* clipHoldWord = optionWord("clip_hold_time");
    if (word == "sta") {
        reply("%s %d\r\n", clipHoldWord, control.GetConfigSetting().clip_hold_time);
        return;
    }
    int seconds = 0;
    // Text that does not start with a number is dropped with no reply. A leading number is enough,
    // so "5e3" counts as 5.
    if (!func_isInt(word, seconds))
        return;
    // Only a time within its range is stored; the answer names the number asked for either way.
    if (control.SetClipHoldTime(seconds) == kNotStored) {
        reply("Invalid Command:%s\r\n", PrintableText(args).c_str());
        return;
    }
    replyAndBroadcast("%s %d\r\n", clipHoldWord, seconds);
    showConcern(Concern::System);
}
