#include "interfaces/text/apicommand.h"

#include "control/systemcontrol.h"
#include "foundation/logging.h"
#include "foundation/printabletext.h"
#include "interfaces/text/audiochannels.h"
#include "interfaces/text/commandargs.h"
#include "interfaces/text/webgroup.h"

namespace {

using Number = CommandArgs::Number;

constexpr float kMinMixerGainDb = -60.0f;
constexpr float kMaxMixerGainDb = 10.0f;
constexpr const char* kMixerGroup = "mixer_settings";
// The default matrix is loaded per output pair: outputs 1+2, 3+4, 5+6.
constexpr int kOutputPairs = kAudioChannels / 2;

// A crosspoint by its numbers on the wire: mixer output O, input I.
struct Crosspoint {
    int output = 0;
    int input = 0;

    bool valid() const {
        return output >= 1 && output <= kAudioChannels && input >= 1 && input <= kAudioChannels;
    }
    // The setters' masks: bit k selects number k+1.
    int inputMask() const { return 1 << (input - 1); }
    int outputMask() const { return 1 << (output - 1); }
};

// Both numbers present and numbers; their range is the caller's to check.
bool readCrosspoint(const CommandArgs& args, Crosspoint& point) {
    return args.whole("O", point.output) == Number::Valid &&
           args.whole("I", point.input) == Number::Valid;
}

void gainLine(ApiCommand& command, const Crosspoint& point) {
    const std::string gain =
        SystemControl::getInstance().GetMixerGain(point.input - 1, point.output - 1);
    command.reply("MixerGain O%d I%d %d\r\n", point.output, point.input, shownDb(gain));
}

void muteLine(ApiCommand& command, const Crosspoint& point) {
    const std::string mute =
        SystemControl::getInstance().GetMixerMute(point.input - 1, point.output - 1);
    command.reply("MixerMute O%d I%d %d\r\n", point.output, point.input, mute == "1" ? 1 : 0);
}

void refused(ApiCommand& command, const std::string& argText) {
    command.reply("Invalid Command:%s\r\n", PrintableText(argText).c_str());
}

}  // namespace

void ApiCommand::ApiMixerSet(const std::string& argText) {
    LOG_DEBUG("mixer cmd: %s", PrintableText(argText).c_str());
    const CommandArgs args(argText);
    Crosspoint point;
    const bool numbers = readCrosspoint(args, point);
    if (args.has("sta") && numbers) {
        if (point.valid()) {
            gainLine(*this, point);
            muteLine(*this, point);
        }
        return;
    }
    SystemControl& hub = SystemControl::getInstance();
    if (args.is("def")) {
        for (int pair = 0; pair < kOutputPairs; ++pair) {
            if (hub.SetMixerDefault(pair) != 0)
                return refused(*this, argText);
        }
        replyAndBroadcast("MIXER def\r\n");
        pushWebGroup(kMixerGroup);
        return;
    }
    if (args.is("sta")) {
        for (point.output = 1; point.output <= kAudioChannels; ++point.output) {
            for (point.input = 1; point.input <= kAudioChannels; ++point.input) {
                gainLine(*this, point);
                muteLine(*this, point);
            }
        }
        return;
    }
    if (!numbers || !point.valid()) {
        reply("Invalid Command:Invalid channel\r\n");
        return;
    }
    // Everything is stored before anything is answered: an answer is a change kept.
    float gain = 0;
    const Number gainRead = args.decimal("gain", gain);
    const bool gainInRange =
        gainRead == Number::Valid && gain >= kMinMixerGainDb && gain <= kMaxMixerGainDb;
    if (gainInRange && hub.SetMixerGain(point.inputMask(), point.outputMask(), gain) != 0)
        return refused(*this, argText);
    const int mute = args.has("unmute") ? 0 : args.has("mute") ? 1 : -1;
    if (mute >= 0 && hub.SetMixerMute(point.inputMask(), point.outputMask(), mute) != 0)
        return refused(*this, argText);
    hub.SaveMixerSettings(point.input - 1, point.output - 1);

    if (gainInRange)
        replyAndBroadcast("MixerGain O%d I%d %s\r\n", point.output, point.input,
                          args.value("gain").c_str());
    else if (gainRead == Number::NotFinite || (gainRead == Number::Valid && !gainInRange))
        reply("Gain %3.0f Out of Range:-60~10 dB\r\n", gain);
    if (mute >= 0)
        replyAndBroadcast("MixerMute O%d I%d %d\r\n", point.output, point.input, mute);
    if (gainInRange || mute >= 0)
        pushWebGroup(kMixerGroup);
}

void ApiCommand::ApiMixerMuteSet(const std::string& argText) {
    const CommandArgs args(argText);
    Crosspoint point;
    if (args.is("sta")) {
        for (point.output = 1; point.output <= kAudioChannels; ++point.output) {
            for (point.input = 1; point.input <= kAudioChannels; ++point.input)
                muteLine(*this, point);
        }
        return;
    }
    if (!readCrosspoint(args, point) || !point.valid()) {
        reply("Invalid Command:%s\r\n", PrintableText(argText).c_str());
        return;
    }
    const std::string value = args.without("O").without("I").trimmed();
    if (value.empty()) {
        muteLine(*this, point);
        return;
    }
    int mute = 0;
    if (CommandArgs::readWhole(value, mute) != Number::Valid || (mute != 0 && mute != 1)) {
        reply("Invalid Command:%s\r\n", PrintableText(argText).c_str());
        return;
    }
    SystemControl& hub = SystemControl::getInstance();
    if (hub.SetMixerMute(point.inputMask(), point.outputMask(), mute) != 0)
        return refused(*this, argText);
    hub.SaveMixerSettings(point.input - 1, point.output - 1);
    replyAndBroadcast("MixerMute O%d I%d %d\r\n", point.output, point.input, mute);
    pushWebGroup(kMixerGroup);
}
