// The text lines that show a web page's system settings and notices: the word, the value from
// the stored text after the change or the text given, and no line for fields the port names not.
#include "interfaces/text/textlines.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/settingtables.h"

namespace {

struct LineCase {
    const void* line;
    std::string given;
    // The stored texts before and after; no stored change when both are empty.
    std::string before;
    std::string after;
    const char* text;  // null: no line
};

TEST(TextLines, ShowTheSystemFieldsAPageChanged) {
    const void* clipHold = recordTable<ConfigSetting>().find("clip_hold_time");
    const LineCase cases[] = {
        {&settingOf(&StandbySetting::network_standby), "enabled", "disabled", "enabled",
         "NoSignalSet Network 1"},
        {&settingOf(&StandbySetting::low_power_standby), "disabled", "disabled", "disabled",
         "NoSignalSet Lowpower 0"},
        {&settingOf(&StandbySetting::network_standby_time), "20", "15", "20",
         "NoSignalTime Network 20"},
        // Nothing stored: the text given, which is the one held.
        {&settingOf(&StandbySetting::low_power_standby_time), "40", "", "",
         "NoSignalTime Lowpower 40"},
        // The text as stored, not as given.
        {&settingOf(&SystemSetting::trigger_mode), "NC", "no", "nc", "TriggerMode nc"},
        {&settingOf(&SystemSetting::trigger), "off", "", "", "Trigger off"},
        {&settingOf(&SystemSetting::trigger_operation), "low_power_standby", "network_standby",
         "low_power_standby", "TriggerOperation eco"},
        {&settingOf(&SystemSetting::trigger_operation), "other", "mute", "other", nullptr},
        {&settingOf(&TelnetSetting::enabled), "disabled", "enabled", "disabled", "Telnet 0"},
        {&settingOf(&SshSetting::enabled), "enabled", "enabled", "enabled", "SSH 1"},
        {clipHold, "20", "", "", "ClipHold 20"},
        {&settingOf(&NetworkInfo::ipAddress), "10.0.0.6", "", "", "IPAddr 10.0.0.6"},
        {&settingOf(&NetworkInfo::gateway), "10.0.0.1", "", "", "Gateway 10.0.0.1"},
        {&settingOf(&NetworkInfo::dns), "10.0.0.2", "", "", nullptr},
        {&settingOf(&SystemSetting::autostandby), "enabled", "disabled", "enabled", nullptr},
        {&settingOf(&StandbySetting::audio_signal_detect), "enabled", "", "", nullptr},
        {&settingOf(&TelnetSetting::port), "24", "", "", nullptr},
    };
    for (const LineCase& c : cases) {
        Asked asked{
            Show::UnlessRefused, {{c.line, 0, c.given, Operation::None, c.given}}, {}, true, false};
        if (!c.after.empty())
            asked.changes.push_back({{{"t", 0, {{c.line, c.before, c.after}}}}});
        std::string text;
        const bool shown = askedTextLine(asked, asked.lines[0], text);
        EXPECT_EQ(c.text != nullptr, shown) << c.given;
        EXPECT_EQ(c.text ? c.text : "", text);
    }
}

TEST(TextLines, ShowAPagesNotices) {
    const struct {
        Notice notice;
        const char* text;
    } cases[] = {
        {{Notice::Kind::Rebooting}, "Reboot"},
        {{Notice::Kind::FactoryResetting}, "Mreset"},
        {{Notice::Kind::PowerAsked, true}, "Pwr on"},
        {{Notice::Kind::PowerAsked, false}, "Pwr off"},
        {{Notice::Kind::Blink, true}, "Blink on"},
        {{Notice::Kind::Blink, false}, "Blink off"},
        {{Notice::Kind::DhcpAsked}, "IPDHCP 1"},
        {{Notice::Kind::StaticAsked}, "IPDHCP 0"},
        // A text command's own notice: the asker and the others had its lines.
        {{Notice::Kind::Shown}, nullptr},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(c.text, noticeTextLine(c.notice));
}

}  // namespace
