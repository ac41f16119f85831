// Each stored word set: every word's text reads back as the word and is printed as it was
// read; any other text, another case or a padded one too, names no word.
#include "foundation/settingwords.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Checks one word set in both directions. The words must be listed in the order textsOf gives
// them, because the two lists are compared as a whole: a word that textsOf knows and the caller
// leaves out fails the comparison, and so does a swapped pair. Each call names the type, since a
// braced list gives the compiler nothing to deduce it from.
template <class Word>
void expectWords(const std::vector<std::pair<Word, const char*>>& words,
                 const std::vector<std::string>& refused) {
    std::vector<std::string> texts;
    for (const auto& [word, text] : words) {
        SCOPED_TRACE(text);
        // wordOf gives an optional, so a text it does not know compares unequal to the word here
        // instead of passing as some default.
        EXPECT_EQ(word, wordOf<Word>(text));
        EXPECT_STREQ(text, textOf(word));
        texts.emplace_back(text);
    }
    EXPECT_EQ(texts, textsOf<Word>());
    for (const std::string& text : refused) {
        SCOPED_TRACE(text);
        EXPECT_EQ(std::nullopt, wordOf<Word>(text));
    }
}

TEST(SettingWords, EveryWordReadsAndPrintsBackAndNoOtherTextIsAWord) {
    expectWords<Switch>({{Switch::Enabled, "enabled"}, {Switch::Disabled, "disabled"}},
                        {"", "Enabled", "enable", "enabled ", "on", "1"});
    // FilterSwitch and Switch differ by one letter: "enabled" is a word above and refused here,
    // "enable" the reverse.
    expectWords<FilterSwitch>(
        {{FilterSwitch::Enable, "enable"}, {FilterSwitch::Disable, "disable"}},
        {"", "enabled", "ENABLE", " disable"});
    expectWords<OnOff>({{OnOff::On, "on"}, {OnOff::Off, "off"}}, {"", "ON", "Off", "o", "1"});
    expectWords<TriggerMode>({{TriggerMode::No, "no"}, {TriggerMode::Nc, "nc"}},
                             {"", "NO", "NC", "nO", "n"});
    expectWords<TriggerOperation>({{TriggerOperation::NetworkStandby, "network_standby"},
                                   {TriggerOperation::LowPowerStandby, "low_power_standby"},
                                   {TriggerOperation::Mute, "mute"}},
                                  {"", "net", "eco", "Mute", "unmute"});
    expectWords<ChannelMode>({{ChannelMode::Stereo, "stereo"}, {ChannelMode::Mono, "mono"}},
                             {"", "Stereo", "mono\n"});
    expectWords<AnalogType>({{AnalogType::Microphone, "microphone"},
                             {AnalogType::Balance, "balance"},
                             {AnalogType::Unbalance, "unbalance"}},
                            {"", "mic", "Balance", "balanced"});
    expectWords<MuteState>({{MuteState::Mute, "mute"}, {MuteState::Unmute, "unmute"}},
                           {"", "on", "MUTE", "unmuted"});
    // Here the capital belongs to the word: "Eco" is read and "eco" refused, the reverse of the
    // lower-case sets.
    expectWords<StandbyMode>(
        {{StandbyMode::Eco, "Eco"}, {StandbyMode::Net, "Net"}, {StandbyMode::Off, "Off"}},
        {"", "eco", "NET", "off"});
    expectWords<Parity>({{Parity::None, "N"}, {Parity::Even, "E"}, {Parity::Odd, "O"}},
                        {"", "n", "None", "NE"});
    // The words are digits but count as text: "01" and " 1" would both be 1 if read as numbers,
    // and are refused.
    expectWords<CrosspointMute>({{CrosspointMute::Muted, "1"}, {CrosspointMute::Passing, "0"}},
                                {"", "2", "01", " 1", "mute", "on"});
    expectWords<AutoOnMethod>({{AutoOnMethod::ReloadDsp, "0"}, {AutoOnMethod::KeepDsp, "1"}},
                              {"", "2", "00", "1 ", "-1"});
}

}  // namespace
