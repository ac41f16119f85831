#include "interfaces/text/apicommand.h"

#include "control/outputsettings.h"
#include "foundation/logging.h"
#include "foundation/printabletext.h"
#include "interfaces/text/audiochannels.h"
#include "interfaces/text/commandargs.h"
#include "interfaces/text/concernshown.h"

namespace {

using Number = CommandArgs::Number;

// The command's own amplitude range, which its refusal names; the hub keeps a band's gain to
// the band's range besides.
constexpr int kMinAmplitude = -15;
constexpr int kMaxAmplitude = 15;
// Outputs 5 and 6 carry the Dante module's channels: listed only while a card is in.
constexpr int kOutputsWithoutDante = 4;

// The sub-commands, tried in this order: a line with "hpbf" or "lpbf" is a filter command even
// though "freq" holds "eq". A line with none of them may name a number an output's table line
// gives a sub-command of its own.
enum SubCommand { HighPass, LowPass, Eq, Attenuator };

bool wholeIn(const std::string& text, int low, int high) {
    int number = 0;
    return CommandArgs::readWhole(text, number) == Number::Valid && number >= low && number <= high;
}

// A whole number the setting's rule allows.
bool wholeAllowed(const std::string& text, const FieldRule& rule) {
    int number = 0;
    return CommandArgs::readWhole(text, number) == Number::Valid && rule.allows(number);
}

// A rule's bounds as its refusal names them.
int low(const FieldRule& rule) {
    return static_cast<int>(rule.low());
}

int high(const FieldRule& rule) {
    return static_cast<int>(rule.high());
}

bool oadjNotStored(int result) {
    return result == kNotStored;
}

// The answer to a change without a refusal line of its own that could not be stored: nothing
// of it was applied.
void refuseOadjChange(ApiCommand& command, const CommandArgs& args) {
    command.reply("Invalid Command:%s\r\n", PrintableText(args.text()).c_str());
}

// The lines of one filter: "HPBF" or "LPBF".
void setFilter(ApiCommand& command, OutputsControl& outputs, const CommandArgs& args, int output,
               bool highPass) {
    const OutputSettings::Filter& filter =
        highPass ? OutputSettings::kHighPass : OutputSettings::kLowPass;
    const auto set = [&](const char* key, const std::string& value) {
        return highPass ? outputs.SetOutputHpbf(output - 1, key, value)
                        : outputs.SetOutputLpbf(output - 1, key, value);
    };
    if (args.has("disable") || args.has("enable")) {
        const bool enable = !args.has("disable");
        if (oadjNotStored(set("enabled", enable ? "enable" : "disable")))
            return refuseOadjChange(command, args);
        command.replyAndBroadcast("%s %d %d\r\n", textWord(filter.enabled), output, enable ? 1 : 0);
        return;
    }
    if (args.has("reset")) {
        if (oadjNotStored(highPass ? outputs.SaveOutputHpf(output - 1)
                                   : outputs.SaveOutputLpf(output - 1)))
            return refuseOadjChange(command, args);
        command.replyAndBroadcast("Out%sReset %d 1\r\n", highPass ? "HPBF" : "LPBF", output);
        return;
    }
    // Setting a frequency or a slope also switches the filter on (the hub does it).
    const FieldRule& freqRule = settingRule(filter.freq);
    const std::string freq = args.value("freq");
    if (!freq.empty()) {
        if (wholeAllowed(freq, freqRule) && !oadjNotStored(set("freq", freq))) {
            command.replyAndBroadcast("%s %d %s\r\n", textWord(filter.freq), output, freq.c_str());
        } else {
            command.reply("invalid freq:%s (%d~%dhz)\r\n", PrintableText(freq).c_str(),
                          low(freqRule), high(freqRule));
        }
    }
    const std::string slope = args.value("slope");
    if (!slope.empty()) {
        if (wholeAllowed(slope, settingRule(filter.slope)) && !oadjNotStored(set("slope", slope))) {
            command.replyAndBroadcast("%s %d %s\r\n", textWord(filter.slope), output,
                                      slope.c_str());
        } else {
            command.reply("invalid slope:%s (6,12,18,24,30)\r\n", PrintableText(slope).c_str());
        }
    }
}

// One band value: within the command's range and taken by the hub (whose EQ gains stop at
// +12 dB), announced; otherwise answered with the value's refusal, which names the range.
void setBandValue(ApiCommand& command, OutputsControl& outputs, const CommandArgs& args, int output,
                  int band, const char* key, std::string EqBandSetting::*member, int low, int high,
                  const char* refusal) {
    const std::string value = args.value(key);
    if (value.empty())
        return;
    const char* field = recordTable<EqBandSetting>().find(member)->column;
    if (wholeIn(value, low, high) && outputs.SetOutputEQ(output - 1, band - 1, field, value) == 1)
        command.replyAndBroadcast("%s %d %d %s\r\n", textWord(member), output, band, value.c_str());
    else
        command.reply(refusal, PrintableText(value).c_str(), low, high);
}

void setEq(ApiCommand& command, OutputsControl& outputs, const CommandArgs& args, int output) {
    if (args.has("reset")) {
        if (oadjNotStored(outputs.ApplyOutputEq(output - 1)))
            return refuseOadjChange(command, args);
        command.replyAndBroadcast("OutEQReset %d 1\r\n", output);
        return;
    }
    // A band outside the five would address a record the output does not have.
    int band = 0;
    if (args.whole("band", band) != Number::Valid || band < 1 || band > kEqBandsPerOutput) {
        command.reply("Please input a eq band id\r\n");
        return;
    }
    const FieldRule& freq = settingRule(&EqBandSetting::freq);
    const FieldRule& q = settingRule(&EqBandSetting::quratio);
    setBandValue(command, outputs, args, output, band, "amp", &EqBandSetting::gain, kMinAmplitude,
                 kMaxAmplitude, "invalid Amplitude:%s (%d~%ddB)\r\n");
    setBandValue(command, outputs, args, output, band, "freq", &EqBandSetting::freq, low(freq),
                 high(freq), "invalid Center frequency:%s (%d~%dhz)\r\n");
    setBandValue(command, outputs, args, output, band, "Q", &EqBandSetting::quratio, low(q),
                 high(q), "invalid Quality factor:%s (%d~%d)\r\n");
    if (args.has("enable") || args.has("disable")) {
        const bool enable = args.has("enable");
        if (oadjNotStored(outputs.SetOutputEQ(output - 1, band - 1, "enabled",
                                              enable ? "enable" : "disable")))
            return refuseOadjChange(command, args);
        command.replyAndBroadcast("%s %d %d %d\r\n", textWord(&EqBandSetting::enabled), output,
                                  band, enable ? 1 : 0);
    }
}

void setAttenuator(ApiCommand& command, OutputsControl& outputs, const CommandArgs& args,
                   int output) {
    // Mute and unmute are answered to the asker only.
    if (args.has("mute")) {
        const bool unmute = args.has("unmute");
        if (oadjNotStored(outputs.SetOutputAttenuatorMute(output - 1, unmute ? 0 : 1)))
            return refuseOadjChange(command, args);
        command.reply(unmute ? "OADJ output%d atte unmute\r\n" : "OADJ output%d atte mute\r\n",
                      output);
        return;
    }
    float dB = 0;
    if (args.decimal("atte", dB) == Number::Valid &&
        settingRule(&OutputSetting::atte_level).allows(dB)) {
        if (oadjNotStored(outputs.SetOutputAttenuator(output - 1, dB)))
            return refuseOadjChange(command, args);
        command.replyAndBroadcast("%s %d %s\r\n", textWord(&OutputSetting::atte_level), output,
                                  args.value("atte").c_str());
    }
}

// The output's number whose sub-command occurs in the line (the first in the table's order), or
// null.
const SettingField<OutputSetting>* namedNumber(const CommandArgs& args) {
    for (const SettingField<OutputSetting>& field : recordTable<OutputSetting>().fields) {
        if (field.subCommand && args.has(field.subCommand))
            return &field;
    }
    return nullptr;
}

// A number its rule refuses is neither stored nor announced, and not answered either.
void setNumber(ApiCommand& command, OutputsControl& outputs, const CommandArgs& args, int output,
               const SettingField<OutputSetting>& field) {
    float value = 0;
    if (args.decimal(field.subCommand, value) == Number::Valid && field.rule.allows(value)) {
        if (oadjNotStored(outputs.SetOutputNumber(output - 1, field, value)))
            return refuseOadjChange(command, args);
        command.replyAndBroadcast("%s %d %s\r\n", field.textWord, output,
                                  args.value(field.subCommand).c_str());
    }
}

void statusLines(ApiCommand& command, const HubFaces& faces) {
    const std::vector<OutputSetting> outputs = faces.outputs.GetOutputSettings();
    const DeviceState device = faces.device.GetDeviceState();
    const bool dante = device.dantePlugged != "false" && device.danteCard != "1";
    command.reply("Output Status:\r\n");
    const int shown = dante ? kAudioChannels : kOutputsWithoutDante;
    for (int number = 1; number <= shown; ++number) {
        const OutputSetting& setting = outputs[number - 1];
        command.reply(" Output%d:\r\n", number);
        command.reply("   Hpbf       -> [%7s], Freq:%5shz, Slope:%2sdB/oct\r\n",
                      setting.h_enabled.c_str(), setting.h_freq.c_str(), setting.h_slope.c_str());
        command.reply("   Lpbf       -> [%7s], Freq:%5shz, Slope:%2sdB/oct\r\n",
                      setting.l_enabled.c_str(), setting.l_freq.c_str(), setting.l_slope.c_str());
        command.reply("   Attenuator -> [%6s], Level:%2s\r\n", setting.atte_mute.c_str(),
                      setting.atte_level.c_str());
        command.reply("   Delay      -> %sms\r\n", setting.delay.c_str());
        for (int band = 1; band <= kEqBandsPerOutput; ++band) {
            const EqBandSetting& eq = setting.bands[band - 1];
            command.reply(
                "   EQ Band%d: Center frequency:%5s, Quality factor(Q):%2s, Amplitude:%2s\r\n",
                band, eq.freq.c_str(), eq.quratio.c_str(), eq.gain.c_str());
        }
    }
}

}  // namespace

void ApiCommand::ApiOadjSet(const std::string& argText) {
    LOG_DEBUG("Oadj cmd: %s", LogExcerpt(argText).c_str());
    const CommandArgs args(argText);
    if (args.has("stat")) {
        statusLines(*this, faces);
        return;
    }
    int output = 0;
    if (args.whole("output", output) != Number::Valid)
        return;
    if (output < 1 || output > kAudioChannels) {
        reply("Output out of range:%d (1~6)\r\n", output);
        return;
    }
    switch (args.firstOf({"hpbf", "lpbf", "eq", "atte"})) {
        case HighPass:
            setFilter(*this, faces.outputs, args, output, true);
            break;
        case LowPass:
            setFilter(*this, faces.outputs, args, output, false);
            break;
        case Eq:
            setEq(*this, faces.outputs, args, output);
            break;
        case Attenuator:
            setAttenuator(*this, faces.outputs, args, output);
            break;
        default:
            if (const SettingField<OutputSetting>* number = namedNumber(args))
                setNumber(*this, faces.outputs, args, output, *number);
            break;
    }
    // Pushed whatever the line changed: also after a refusal, or with no sub-command.
    showConcern(Concern::Outputs);
}
