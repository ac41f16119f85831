#include "interfaces/text/apicommand.h"

#include <cstdlib>

#include "control/systemcontrol.h"
#include "foundation/logging.h"
#include "foundation/printabletext.h"
#include "interfaces/text/audiochannels.h"
#include "interfaces/text/commandargs.h"
#include "interfaces/text/webgroup.h"

namespace {

using Number = CommandArgs::Number;

constexpr const char* kDuckingGroup = "ducking_settings";
constexpr int kMinLevelDb = -60;
constexpr int kMaxLevelDb = 0;
constexpr int kMinTimeMs = 1;
constexpr int kMaxTimeMs = 5000;

void duckingStatusLines(ApiCommand& command, int number) {
    const DuckingSetting setting = SystemControl::getInstance().GetDuckingSetting(number - 1);
    command.reply("DuckingEnabled %d %d\r\n", number, setting.enabled == "enable" ? 1 : 0);
    command.reply("DuckingDepth %d %s\r\n", number, setting.depth.c_str());
    command.reply("DuckingThreshold %d %s\r\n", number, setting.threshold.c_str());
    command.reply("DuckingAttack %d %s\r\n", number, setting.attack_time.c_str());
    command.reply("DuckingRelease %d %s\r\n", number, setting.release_time.c_str());
}

// One numeric setting of the change: stored and announced within its range, refused outside
// it, skipped when the key has no number. Once a setting could not be stored the line is
// answered as refused and the settings after it are left alone.
class Change {
public:
    Change(ApiCommand& command, const CommandArgs& args, int index)
        : command(command), args(args), index(index) {}

    bool changed = false;
    bool notStored = false;

    // The setter takes the number and returns the hub's answer; its range is the caller's.
    template <class Setter>
    void set(const char* key, int low, int high, Setter setter, const char* announce,
             const char* refusal) {
        int number = 0;
        if (notStored || args.whole(key, number) != Number::Valid)
            return;
        const std::string text = args.value(key);
        if (number < low || number > high) {
            command.reply(refusal, text.c_str());
            return;
        }
        if (stored(setter(number))) {
            announcePair(announce, text.c_str());
            changed = true;
        }
    }

    // False, with the refusal answered, for a setting the hub could not store.
    bool stored(int result) {
        notStored = result == SystemControl::kNotStored;
        if (notStored)
            command.reply("Invalid Command:%s\r\n", PrintableText(args.text()).c_str());
        return !notStored;
    }

    // The line for the input, or for both inputs of its stereo pair, first then second.
    void announcePair(const char* format, const char* value) {
        for (const int target : pairTargets(index, inputPairStereo(index)))
            command.replyAndBroadcast(format, target + 1, value);
    }

private:
    ApiCommand& command;
    const CommandArgs& args;
    const int index;
};

}  // namespace

void ApiCommand::ApiDuckingSet(const std::string& argText) {
    LOG_DEBUG("ducking cmd:%s", PrintableText(argText).c_str());
    const CommandArgs args(argText);
    int number = 0;
    const bool usable = args.whole("input", number) == Number::Valid;
    if (args.has("sta") && usable) {
        if (number < 1 || number > kAudioChannels)
            reply("Invalid Command:Invalid channel:%d\r\n", number);
        else
            duckingStatusLines(*this, number);
        return;
    }
    SystemControl& hub = SystemControl::getInstance();
    if (args.is("def")) {
        if (hub.SetDuckingDefault() == SystemControl::kNotStored) {
            reply("Invalid Command:%s\r\n", PrintableText(argText).c_str());
            return;
        }
        reply("Ducking def\r\n");
        pushWebGroup(kDuckingGroup);
        return;
    }
    if (args.is("sta")) {
        reply("Ducking Status:\r\n");
        for (int input = 1; input <= kAudioChannels; ++input)
            duckingStatusLines(*this, input);
        return;
    }
    if (!usable) {
        reply("Invalid Command:Invalid input\r\n");
        return;
    }
    if (number < 1 || number > kAudioChannels) {
        reply("Invalid Command:Invalid channel:%d\r\n", number);
        return;
    }
    const int index = number - 1;
    Change change(*this, args, index);
    if (args.has("enable") || args.has("disable")) {
        const int enable = args.has("enable") ? 1 : 0;
        if (change.stored(hub.SetDuckingEnable(index, enable, 0))) {
            change.announcePair("DuckingEnabled %d %s\r\n", enable ? "1" : "0");
            change.changed = true;
        }
    }
    // The depth is typed as the attenuation's level (-20) and stored as its size (20).
    change.set(
        "depth", kMinLevelDb, kMaxLevelDb,
        [&](int dB) { return hub.SetDuckingDepth(index, std::abs(dB), 0); },
        "DuckingDepth %d %s\r\n", "DuckingDepth Out Of Range:%s (-60~0dB)\r\n");
    change.set(
        "threshold", kMinLevelDb, kMaxLevelDb,
        [&](int dB) {
            LOG_DEBUG("set input%d threshold: %s", index, args.value("threshold").c_str());
            return hub.SetDuckingThreshold(index, dB, 0);
        },
        "DuckingThreshold %d %s\r\n", "Threshold Out Of Range:%s (-60~0dB)\r\n");
    change.set(
        "attack", kMinTimeMs, kMaxTimeMs,
        [&](int ms) {
            LOG_DEBUG("set input%d attack:%s", index, args.value("attack").c_str());
            return hub.SetDuckingAttackTime(index, ms, 0);
        },
        "DuckingAttack %d %s\r\n", "Attack Time Out Of Range:%s (1~5000ms)\r\n");
    change.set(
        "release", kMinTimeMs, kMaxTimeMs,
        [&](int ms) {
            LOG_DEBUG("set input%d release:%s", index, args.value("release").c_str());
            return hub.SetDuckingReleaseTime(index, ms, 0);
        },
        "DuckingRelease %d %s\r\n", "Release Time Out Of Range:%s (1~5000ms)\r\n");
    if (!change.notStored)
        hub.SaveDuckingSettings(index);
    if (change.changed)
        pushWebGroup(kDuckingGroup);
}
