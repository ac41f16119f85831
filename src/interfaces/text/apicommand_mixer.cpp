/*
 * Answers text commands that show or change the gain and mute of mixer crosspoints. A crosspoint
 * read from the text must pass valid() before it becomes an index or a mask: getters take indexes
 * from 0, setters take one-bit masks. Both handlers store first, announce through
 * replyAndBroadcast, then call showConcern; a store that returns nonzero ends in a refusal with
 * nothing announced.
 */
#include "interfaces/text/apicommand.h"

#include <vector>

#include "control/crosspointchange.h"
#include "control/mixersettings.h"
#include "foundation/logging.h"
#include "foundation/printabletext.h"
#include "foundation/settingwords.h"
#include "interfaces/text/audiochannels.h"
#include "interfaces/text/commandargs.h"
#include "interfaces/text/concernshown.h"

namespace {

using Number = CommandArgs::Number;

// The default matrix is loaded per output pair: outputs 1+2, 3+4, 5+6.
constexpr int kOutputPairs = kAudioChannels / 2;

// A crosspoint by its numbers on the wire: mixer output O, input I.
struct Crosspoint {
    int output = 0;
    int input = 0;

    // Must hold before a mask is built: number 0 would shift by -1, which C++ leaves undefined.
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

void gainLine(ApiCommand& command, MixerControl& mixer, const Crosspoint& point) {
    // The getter takes the input first and the output second, the reverse of their order in the
    // reply.
    const std::string gain = mixer.GetMixerGain(point.input - 1, point.output - 1);
    command.reply("MixerGain O%d I%d %d\r\n", point.output, point.input, shownDb(gain));
}

void muteLine(ApiCommand& command, MixerControl& mixer, const Crosspoint& point) {
    const std::string mute = mixer.GetMixerMute(point.input - 1, point.output - 1);
    command.reply("%s O%d I%d %d\r\n", MixerSettings::muteField().textWord, point.output,
                  point.input, wordOf<CrosspointMute>(mute) == CrosspointMute::Muted ? 1 : 0);
}

// Announces a crosspoint's new mute.
void muteChanged(ApiCommand& command, const Crosspoint& point, int mute) {
    command.replyAndBroadcast("%s O%d I%d %d\r\n", MixerSettings::muteField().textWord,
                              point.output, point.input, mute);
}

void refused(ApiCommand& command, const std::string& argText) {
    command.reply("Invalid Command:%s\r\n", PrintableText(argText).c_str());
}

}  // namespace

void ApiCommand::ApiMixerSet(const std::string& argText) {
    LOG_DEBUG("mixer cmd: %s", LogExcerpt(argText).c_str());
    const CommandArgs args(argText);
    Crosspoint point;
    // Unreadable numbers are not refused yet, because "def" and a bare "sta" come without them.
    const bool numbers = readCrosspoint(args, point);
    if (args.has("sta") && numbers) {
        // A status request for an out-of-range crosspoint gets no reply.
        if (point.valid()) {
            gainLine(*this, faces.mixer, point);
            muteLine(*this, faces.mixer, point);
        }
        return;
    }
    MixerControl& mixer = faces.mixer;
    if (args.is("def")) {
        std::vector<int> pairs;
        for (int pair = 0; pair < kOutputPairs; ++pair)
            pairs.push_back(pair);
        if (mixer.SetMixerDefault(pairs) != 0)
            return refused(*this, argText);
        replyAndBroadcast("%s def\r\n", MixerSettings::gainField().textWord);
        showConcern(Concern::Mixer);
        return;
    }
    if (args.is("sta")) {
        // The crosspoint itself is the loop counter and is out of range once the loops end, so
        // this branch has to return. Six outputs by six inputs make 36 crosspoints and 72 lines.
        for (point.output = 1; point.output <= kAudioChannels; ++point.output) {
            for (point.input = 1; point.input <= kAudioChannels; ++point.input) {
                gainLine(*this, faces.mixer, point);
                muteLine(*this, faces.mixer, point);
            }
        }
        return;
    }
    if (!numbers || !point.valid()) {
        reply("Invalid Command:Invalid channel\r\n");
        return;
    }
    // The gain and the mute in one store, before anything is answered: an answer is a change
    // kept, and a refused store keeps neither.
    const FieldRule& gainRule = MixerSettings::gainField().rule;
    float gain = 0;
    const Number gainRead = args.decimal("gain", gain);
    const bool gainInRange = gainRead == Number::Valid && gainRule.allows(gain);
    // "unmute" is tested first because it contains "mute"; -1 means the line names neither.
    const int mute = args.has("unmute") ? 0 : args.has("mute") ? 1 : -1;
    // O2 I3 gives input mask 1 << 2 = 4 and output mask 1 << 1 = 2. The gain and mute are filled
    // in below only when the line supplies a usable value.
    CrosspointChange change{point.inputMask(), point.outputMask(), {}, {}};
    if (gainInRange)
        change.gain = gain;
    if (mute >= 0)
        change.mute = mute;
    if ((change.gain || change.mute) && mixer.SetMixerCrosspoints(change) != 0)
        return refused(*this, argText);

    // The gain is echoed as typed. A number outside the rule, or one that is not finite, gets the
    // range reply, while text that is no number goes unanswered. A mute on the same line is stored
    // and announced either way.
    if (gainInRange)
        replyAndBroadcast("MixerGain O%d I%d %s\r\n", point.output, point.input,
                          args.value("gain").c_str());
    else if (gainRead == Number::NotFinite || (gainRead == Number::Valid && !gainInRange))
        reply("Gain %3.0f Out of Range:%g~%g dB\r\n", gain, gainRule.low(), gainRule.high());
    if (mute >= 0)
        muteChanged(*this, point, mute);
    if (gainInRange || mute >= 0)
        showConcern(Concern::Mixer);
}

void ApiCommand::ApiMixerMuteSet(const std::string& argText) {
    const CommandArgs args(argText);
    Crosspoint point;
    if (args.is("sta")) {
        for (point.output = 1; point.output <= kAudioChannels; ++point.output) {
            for (point.input = 1; point.input <= kAudioChannels; ++point.input)
                muteLine(*this, faces.mixer, point);
        }
        return;
    }
    if (!readCrosspoint(args, point) || !point.valid()) {
        reply("Invalid Command:%s\r\n", PrintableText(argText).c_str());
        return;
    }
    // Removing both numbers leaves the value: "O2 I3 1" becomes "1", while "O2 I3" becomes empty
    // and is a query.
    const std::string value = args.without("O").without("I").trimmed();
    if (value.empty()) {
        muteLine(*this, faces.mixer, point);
        return;
    }
    int mute = 0;
    if (CommandArgs::readWhole(value, mute) != Number::Valid || (mute != 0 && mute != 1)) {
        reply("Invalid Command:%s\r\n", PrintableText(argText).c_str());
        return;
    }
    if (faces.mixer.SetMixerMute(point.inputMask(), point.outputMask(), mute) != 0)
        return refused(*this, argText);
    muteChanged(*this, point, mute);
    showConcern(Concern::Mixer);
}
