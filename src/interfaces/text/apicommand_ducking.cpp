#include "interfaces/text/apicommand.h"

#include <string>

#include "control/duckingsettings.h"
#include "foundation/logging.h"
#include "foundation/printabletext.h"
#include "foundation/settingtables.h"
#include "foundation/settingwords.h"
#include "interfaces/text/audiochannels.h"
#include "interfaces/text/commandargs.h"
#include "interfaces/text/concernshown.h"
#include "interfaces/text/duckinglines.h"

namespace {

using Number = CommandArgs::Number;
using Field = SettingField<DuckingSetting>;

// This command's own texts for a value it takes: the name its refusal gives the value and the
// range's unit, and what its debug line puts between the word and the value (none for null).
// A value without them is refused under its line's word.
struct Wording {
    const char* word;
    const char* refusedName;
    const char* unit;
    const char* logSeparator;
};
const Wording kWordings[] = {
    {"depth", "DuckingDepth", "dB", nullptr},
    {"threshold", "Threshold", "dB", ": "},
    {"attack", "Attack Time", "ms", ":"},
    {"release", "Release Time", "ms", ":"},
};

const Wording* wordingOf(const Field& field) {
    for (const Wording& wording : kWordings) {
        if (std::string(wording.word) == field.textWord)
            return &wording;
    }
    return nullptr;
}

void duckingStatusLines(ApiCommand& command, DuckingControl& ducking, int number) {
    const DuckingSetting setting = ducking.GetDuckingSetting(number - 1);
    command.reply("%s %d %d\r\n", kDuckingEnabledWord, number,
                  wordOf<FilterSwitch>(setting.enabled) == FilterSwitch::Enable ? 1 : 0);
    for (const Field& field : recordTable<DuckingSetting>().fields) {
        if (field.textWord)
            command.reply("%s %d %s\r\n", duckingLineWord(field).c_str(), number,
                          field.access.get(setting).c_str());
    }
}

// One numeric setting of the change: stored and announced within its range, refused outside
// it, skipped when the key has no number. Once a setting could not be stored the line is
// answered as refused and the settings after it are left alone.
class Change {
public:
    Change(ApiCommand& command, const HubFaces& faces, const CommandArgs& args, int index)
        : command(command),
          ducking(faces.ducking),
          inputs(faces.inputs),
          args(args),
          index(index) {}

    bool changed = false;
    bool notStored = false;

    // The field as the line names it: typed as it is shown, stored as the hub holds it.
    void set(const Field& field) {
        int number = 0;
        if (notStored || args.whole(field.textWord, number) != Number::Valid)
            return;
        const std::string text = args.value(field.textWord);
        const Wording* wording = wordingOf(field);
        const std::string word = duckingLineWord(field);
        const int low = static_cast<int>(field.typedLow());
        const int high = static_cast<int>(field.typedHigh());
        if (number < low || number > high) {
            command.reply("%s Out Of Range:%s (%d~%d%s)\r\n",
                          wording ? wording->refusedName : word.c_str(), text.c_str(), low, high,
                          wording ? wording->unit : "");
            return;
        }
        if (wording && wording->logSeparator)
            LOG_DEBUG("set input%d %s%s%s", index, field.textWord, wording->logSeparator,
                      text.c_str());
        if (stored(ducking.SetDuckingParameter(index, field.column, field.stored(number), 0))) {
            announcePair(word.c_str(), text.c_str());
            changed = true;
        }
    }

    // False, with the refusal answered, for a setting the hub could not store.
    bool stored(int result) {
        notStored = result == kNotStored;
        if (notStored)
            command.reply("Invalid Command:%s\r\n", PrintableText(args.text()).c_str());
        return !notStored;
    }

    // The line for the input, or for both inputs of its stereo pair, first then second.
    void announcePair(const char* word, const char* value) {
        for (const int target : pairTargets(index, inputs.InputPairStereo(index)))
            command.replyAndBroadcast("%s %d %s\r\n", word, target + 1, value);
    }

private:
    ApiCommand& command;
    DuckingControl& ducking;
    InputsControl& inputs;
    const CommandArgs& args;
    const int index;
};

}  // namespace

void ApiCommand::ApiDuckingSet(const std::string& argText) {
    LOG_DEBUG("ducking cmd:%s", LogExcerpt(argText).c_str());
    const CommandArgs args(argText);
    int number = 0;
    const bool usable = args.whole("input", number) == Number::Valid;
    if (args.has("sta") && usable) {
        if (number < 1 || number > kAudioChannels)
            reply("Invalid Command:Invalid channel:%d\r\n", number);
        else
            duckingStatusLines(*this, faces.ducking, number);
        return;
    }
    DuckingControl& ducking = faces.ducking;
    if (args.is("def")) {
        if (ducking.SetDuckingDefault() == kNotStored) {
            reply("Invalid Command:%s\r\n", PrintableText(argText).c_str());
            return;
        }
        reply("Ducking def\r\n");
        showConcern(Concern::Ducking);
        return;
    }
    if (args.is("sta")) {
        reply("Ducking Status:\r\n");
        for (int input = 1; input <= kAudioChannels; ++input)
            duckingStatusLines(*this, faces.ducking, input);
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
    Change change(*this, faces, args, index);
    if (args.has("enable") || args.has("disable")) {
        const int enable = args.has("enable") ? 1 : 0;
        if (change.stored(ducking.SetDuckingEnable(index, enable, 0))) {
            change.announcePair(kDuckingEnabledWord, enable ? "1" : "0");
            change.changed = true;
        }
    }
    for (const DuckingSettings::Parameter& parameter : DuckingSettings::parameters()) {
        if (parameter.field->textWord)
            change.set(*parameter.field);
    }
    if (change.changed)
        showConcern(Concern::Ducking);
}
