#pragma once

#include <optional>
#include <string>
#include <vector>

// The word sets of the stored settings: each an enum with one table of the texts the database,
// the configuration file and the protocols carry. Code that acts on a stored word reads it
// through wordOf() and compares enums; the texts are written here only.

// A service or standby policy switch, the front panel's blink: "enabled", "disabled".
enum class Switch { Enabled, Disabled };
// A filter's, a band's or ducking's switch: "enable", "disable".
enum class FilterSwitch { Enable, Disable };
// The trigger, an input's mute and phantom power, the power control, the network's DHCP:
// "on", "off".
enum class OnOff { On, Off };
// The trigger input's contact: normally open ("no") or normally closed ("nc").
enum class TriggerMode { No, Nc };
// What an active trigger does.
enum class TriggerOperation { NetworkStandby, LowPowerStandby, Mute };
// An input pair's or an output pair's mode.
enum class ChannelMode { Stereo, Mono };
// An analog input's source.
enum class AnalogType { Microphone, Balance, Unbalance };
// An output's mute: "mute", "unmute".
enum class MuteState { Mute, Unmute };
// The standby mode of the text commands: "Eco", "Net", "Off".
enum class StandbyMode { Eco, Net, Off };
// The serial port's parity: "N", "E", "O".
enum class Parity { None, Even, Odd };
// A mixer crosspoint's mute: "1" muted, "0" passing.
enum class CrosspointMute { Muted, Passing };
// The auto-on method: "0" downloads the DSP's program at every power-on, "1" lets a power cycle
// keep it loaded.
enum class AutoOnMethod { ReloadDsp, KeepDsp };

template <class Word>
struct WordText {
    Word word;
    const char* text;
};

// The one table of each set, in the order its rule lists the words (a switch's "on" word
// first).
template <class Word>
struct WordTable;

template <>
struct WordTable<Switch> {
    static constexpr WordText<Switch> texts[] = {{Switch::Enabled, "enabled"},
                                                 {Switch::Disabled, "disabled"}};
};
template <>
struct WordTable<FilterSwitch> {
    static constexpr WordText<FilterSwitch> texts[] = {{FilterSwitch::Enable, "enable"},
                                                       {FilterSwitch::Disable, "disable"}};
};
template <>
struct WordTable<OnOff> {
    static constexpr WordText<OnOff> texts[] = {{OnOff::On, "on"}, {OnOff::Off, "off"}};
};
template <>
struct WordTable<TriggerMode> {
    static constexpr WordText<TriggerMode> texts[] = {{TriggerMode::No, "no"},
                                                      {TriggerMode::Nc, "nc"}};
};
template <>
struct WordTable<TriggerOperation> {
    static constexpr WordText<TriggerOperation> texts[] = {
        {TriggerOperation::NetworkStandby, "network_standby"},
        {TriggerOperation::LowPowerStandby, "low_power_standby"},
        {TriggerOperation::Mute, "mute"}};
};
template <>
struct WordTable<ChannelMode> {
    static constexpr WordText<ChannelMode> texts[] = {{ChannelMode::Stereo, "stereo"},
                                                      {ChannelMode::Mono, "mono"}};
};
template <>
struct WordTable<AnalogType> {
    static constexpr WordText<AnalogType> texts[] = {{AnalogType::Microphone, "microphone"},
                                                     {AnalogType::Balance, "balance"},
                                                     {AnalogType::Unbalance, "unbalance"}};
};
template <>
struct WordTable<MuteState> {
    static constexpr WordText<MuteState> texts[] = {{MuteState::Mute, "mute"},
                                                    {MuteState::Unmute, "unmute"}};
};
template <>
struct WordTable<StandbyMode> {
    static constexpr WordText<StandbyMode> texts[] = {
        {StandbyMode::Eco, "Eco"}, {StandbyMode::Net, "Net"}, {StandbyMode::Off, "Off"}};
};
template <>
struct WordTable<Parity> {
    static constexpr WordText<Parity> texts[] = {
        {Parity::None, "N"}, {Parity::Even, "E"}, {Parity::Odd, "O"}};
};
template <>
struct WordTable<CrosspointMute> {
    static constexpr WordText<CrosspointMute> texts[] = {{CrosspointMute::Muted, "1"},
                                                         {CrosspointMute::Passing, "0"}};
};
template <>
struct WordTable<AutoOnMethod> {
    static constexpr WordText<AutoOnMethod> texts[] = {{AutoOnMethod::ReloadDsp, "0"},
                                                       {AutoOnMethod::KeepDsp, "1"}};
};

// The word a text spells exactly; none for any other text (another case too).
template <class Word>
std::optional<Word> wordOf(const std::string& text) {
    for (const WordText<Word>& entry : WordTable<Word>::texts) {
        if (text == entry.text)
            return entry.word;
    }
    return std::nullopt;
}

// The stored text of a word.
template <class Word>
const char* textOf(Word word) {
    for (const WordText<Word>& entry : WordTable<Word>::texts) {
        if (word == entry.word)
            return entry.text;
    }
    return "";
}

// Every text of a set, in the table's order: the words a setting's rule takes.
template <class Word>
std::vector<std::string> textsOf() {
    std::vector<std::string> texts;
    for (const WordText<Word>& entry : WordTable<Word>::texts)
        texts.emplace_back(entry.text);
    return texts;
}
