/*
 * Answers text commands that read or change the inputs' settings, plus one for microphone gains.
 * The input handlers parse their text with CommandArgs, check the input number, which counts from
 * 1 on the wire, and pass number - 1 to the control behind faces.inputs. Status lines go to the
 * asker through reply, while a numbered input's change goes out through replyAndBroadcast. Where a
 * checked setter returns kNotStored, the handler refuses the line and stops there. The pure
 * queries share one routine that takes the line printer and the highest number as arguments.
 */
#include "interfaces/text/apicommand.h"

#include <optional>

#include "control/constants.h"
#include "control/inputsettings.h"
#include "foundation/logging.h"
#include "foundation/printabletext.h"
#include "foundation/settingwords.h"
#include "interfaces/text/audiochannels.h"
#include "interfaces/text/commandargs.h"
#include "interfaces/text/concernshown.h"

namespace {

using Number = CommandArgs::Number;

// The word a reply names the field by.
const char* word(std::string InputSetting::*field) {
    return InputSettings::field(field).textWord;
}

// One reply line of an input, by its number 1..6.
using InputLine = void (*)(ApiCommand& command, InputsControl& inputs, int number);

void modeLine(ApiCommand& command, InputsControl& inputs, int number) {
    command.reply("%s %d %s\r\n", word(&InputSetting::input_mode), number,
                  inputs.GetInputSetting(number - 1).input_mode.c_str());
}

void gainLine(ApiCommand& command, InputsControl& inputs, int number) {
    command.reply("%s %d %d\r\n", word(&InputSetting::input_gain), number,
                  shownDb(inputs.GetInputSetting(number - 1).input_gain));
}

void muteLine(ApiCommand& command, InputsControl& inputs, int number) {
    // wordOf yields an optional, so a stored word it does not know compares unequal to On and
    // shows as 0.
    command.reply("%s %d %d\r\n", word(&InputSetting::mute), number,
                  wordOf<OnOff>(inputs.GetInputSetting(number - 1).mute) == OnOff::On ? 1 : 0);
}

void typeLine(ApiCommand& command, InputsControl& inputs, int number) {
    command.reply("%s %d %s\r\n", word(&InputSetting::analog_type), number,
                  inputs.GetInputSetting(number - 1).analog_type.c_str());
}

void phantomLine(ApiCommand& command, InputsControl& inputs, int number) {
    // Bit number - 1 of the mask belongs to the input. With mask 5 (binary 101), input 3 gives 5
    // >> 2 = 1 and shows "1", while input 2 gives 5 >> 1 = 2, whose lowest bit is 0, and shows
    // "0".
    const int mask = inputs.GetAmpPhantomPower();
    command.reply("%s %d %s\r\n", word(&InputSetting::phantom_power), number,
                  mask >> (number - 1) & 1 ? "1" : "0");
}

void signalLine(ApiCommand& command, InputsControl& inputs, int number) {
    command.reply("InputSignal %d %d\r\n", number, inputs.GetInputSignalState(number - 1));
}

// A query command: "sta" for inputs 1..count, or one input's number; nothing is changed.
void query(ApiCommand& command, InputsControl& inputs, const std::string& argText, int count,
           InputLine line) {
    const CommandArgs args(argText);
    if (args.is("sta")) {
        for (int number = 1; number <= count; ++number)
            line(command, inputs, number);
        return;
    }
    int number = 0;
    // func_isInt has to run first because it fills number, which the range checks then read. The
    // limit is the caller's count, so "5" is answered by the gain query but refused by the phantom
    // query, which stops at kAnalogChannels.
    if (func_isInt(args.trimmed(), number) && number >= 1 && number <= count)
        line(command, inputs, number);
    else
        command.reply("invalid cmd:%s\r\n", PrintableText(argText).c_str());
}

// The mute of an input, or of both inputs of its stereo pair, announced first then second.
// False when it was not stored.
bool setMute(ApiCommand& command, InputsControl& inputs, int index, int mute) {
    // One call stores the mute for the whole target list. The indexes in it count from 0, hence
    // target + 1 in the announcement.
    const std::vector<int> targets = pairTargets(index, inputs.InputPairStereo(index));
    // Only kNotStored counts as failure here. Any other result is announced, unlike mode and gain
    // in ApiInputSet, which are announced only on a result of 1.
    if (inputs.SetInputMute(targets, mute) == kNotStored)
        return false;
    for (const int target : targets)
        command.replyAndBroadcast("%s %d %d\r\n", word(&InputSetting::mute), target + 1, mute);
    return true;
}

// The answer to a change that could not be stored: nothing of it was applied.
void refuseInputChange(ApiCommand& command, const std::string& argText) {
    command.reply("invalid cmd:%s\r\n", PrintableText(argText).c_str());
}

}  // namespace

// A line without "input" can only ask for status. With a valid number, the clauses run in a fixed
// order whatever their order in the text: mode, gain, mute, type, phantom. Each is optional, and a
// failed store ends the line at that clause, when earlier ones may already have been announced.
void ApiCommand::ApiInputSet(const std::string& argText) {
    const CommandArgs args(argText);
    if (!args.has("input")) {
        if (!args.has("sta")) {
            reply("invalid cmd:%s\r\n", PrintableText(argText).c_str());
            return;
        }
        for (int number = 1; number <= kAudioChannels; ++number) {
            modeLine(*this, faces.inputs, number);
            gainLine(*this, faces.inputs, number);
            muteLine(*this, faces.inputs, number);
            typeLine(*this, faces.inputs, number);
            if (number <= kAnalogChannels)
                phantomLine(*this, faces.inputs, number);
        }
        return;
    }
    int number = 0;
    const Number read = args.whole("input", number);
    // A Missing number ends the line without an answer, whereas an invalid or out-of-range one is
    // echoed back as refused.
    if (read == Number::Missing)
        return;
    if (read == Number::Invalid || number < 1 || number > kAudioChannels) {
        reply("invalid cmd:%s\r\n", PrintableText(argText).c_str());
        return;
    }
    const int index = number - 1;
    InputsControl& inputs = faces.inputs;
    // Decides whether the group is pushed a second time.
    bool changed = false;

    // Each clause reads the pair's mode as it runs: a pair this line made stereo is stereo to
    // the clauses after it.
    const std::string mode = args.value("mode ");
    if (!mode.empty()) {
        LOG_DEBUG("set ch%d mode: %s", index, LogExcerpt(mode).c_str());
        const int result = inputs.SetAnalogInputMode(index, mode, 0);
        if (result == kNotStored)
            return refuseInputChange(*this, argText);
        if (result == 1) {
            replyAndBroadcast("%s %d %s\r\n", word(&InputSetting::input_mode), number,
                              mode.c_str());
            changed = true;
        }
    }

    int gain = 0;
    // A gain that is missing, not whole or outside the allowed range is skipped without a reply,
    // and the later clauses still run. The read comes first because it fills gain.
    if (args.whole("gain", gain) == Number::Valid &&
        InputSettings::gainAllowed(static_cast<float>(gain))) {
        LOG_DEBUG("set ch%d gain: %d", index, gain);
        const int result = inputs.SetInputGain(index, static_cast<float>(gain), 0);
        if (result == kNotStored)
            return refuseInputChange(*this, argText);
        if (result == 1) {
            // The setter gets one index, but for a stereo pair the gain is announced under both
            // numbers.
            for (const int target : pairTargets(index, inputs.InputPairStereo(index)))
                replyAndBroadcast("%s %d %d\r\n", word(&InputSetting::input_gain), target + 1,
                                  gain);
            changed = true;
        }
    }

    // "unmute" contains "mute", so the first test passes for both words and the second picks the
    // value: 0 for "unmute", 1 for plain "mute".
    if (args.has("mute") && !setMute(*this, faces.inputs, index, args.has("unmute") ? 0 : 1))
        return refuseInputChange(*this, argText);

    const std::string type = args.value("type ");
    if (!type.empty()) {
        const std::optional<AnalogType> analogType = wordOf<AnalogType>(type);
        if (index >= kAnalogChannels) {
            reply("Error, channels 5 and 6 do not support this setting.\r\n");
        } else if (!analogType) {
            reply("Invalid Type:%s,Should be balance/unbalance/microphone\r\n",
                  PrintableText(type).c_str());
        } else {
            LOG_DEBUG("set ch%d mode: %s", index, type.c_str());
            const bool stereo = inputs.InputPairStereo(index);
            const std::vector<int> targets = pairTargets(index, stereo);
            const int applied = inputs.SetInputAnalogType(targets, *analogType, 0);
            if (applied == kNotStored)
                return refuseInputChange(*this, argText);
            if (stereo)
                changed = applied == 1;
            for (const int target : targets)
                replyAndBroadcast("%s %d %s\r\n", word(&InputSetting::analog_type), target + 1,
                                  type.c_str());
        }
    }

    // Phantom power is switched per input, never per pair, and only on the power manager:
    // the stored phantom_power setting is the web page's.
    if (args.has("phantom")) {
        const std::string power = args.value("phantom ");
        if (index >= kAnalogChannels) {
            reply("Invalid Input:%d,Should be Input1 ~ 4\r\n", number);
        } else if (power.find("on") != std::string::npos) {
            replyAndBroadcast("%s %d 1\r\n", word(&InputSetting::phantom_power), number);
            inputs.SetAmpPhantomPower(index, 1);
        } else if (power.find("off") != std::string::npos) {
            replyAndBroadcast("%s %d 0\r\n", word(&InputSetting::phantom_power), number);
            inputs.SetAmpPhantomPower(index, 0);
        } else {
            // With neither word the clause is a query, and it lists all analog inputs rather than
            // just the one named.
            for (int analog = 1; analog <= kAnalogChannels; ++analog)
                phantomLine(*this, faces.inputs, analog);
        }
    }

    // Runs for a line that got past the number check and had no failed store, even when no clause
    // changed anything, so the inputs are then shown at least once.
    inputs.SaveInputSettings(index);
    showConcern(Concern::Inputs);
    if (changed)
        showConcern(Concern::Inputs);
}

void ApiCommand::ApiInputModeGet(const std::string& argText) {
    query(*this, faces.inputs, argText, kAudioChannels, modeLine);
}

void ApiCommand::ApiInputGainGet(const std::string& argText) {
    query(*this, faces.inputs, argText, kAudioChannels, gainLine);
}

void ApiCommand::ApiInputTypeGet(const std::string& argText) {
    query(*this, faces.inputs, argText, kAnalogChannels, typeLine);
}

void ApiCommand::ApiInputPhantomGet(const std::string& argText) {
    query(*this, faces.inputs, argText, kAnalogChannels, phantomLine);
}

void ApiCommand::ApiInputSignalGet(const std::string& argText) {
    query(*this, faces.inputs, argText, kAudioChannels, signalLine);
}

// Takes "sta" for all inputs, a number alone to read one mute, or a number and 0 or 1 to set it.
void ApiCommand::ApiInputMuteSet(const std::string& argText) {
    const CommandArgs args(argText);
    if (args.is("sta")) {
        for (int number = 1; number <= kAudioChannels; ++number)
            muteLine(*this, faces.inputs, number);
        return;
    }
    std::string numberText, valueText;
    args.split(numberText, valueText);
    int number = 0;
    if (CommandArgs::readWhole(numberText, number) != Number::Valid || number < 1 ||
        number > kAudioChannels) {
        reply("invalid cmd:%s\r\n", PrintableText(argText).c_str());
        return;
    }
    if (valueText.empty()) {
        muteLine(*this, faces.inputs, number);
        return;
    }
    int mute = 0;
    if (CommandArgs::readWhole(valueText, mute) != Number::Valid || (mute != 0 && mute != 1)) {
        reply("invalid cmd:%s\r\n", PrintableText(argText).c_str());
        return;
    }
    if (!setMute(*this, faces.inputs, number - 1, mute))
        return refuseInputChange(*this, argText);
    showConcern(Concern::Inputs);
}

// Takes no input number: "init" switches the analog inputs to the microphone type, and the gain
// words write output group volumes through faces.outputs. One line may do both. Text without "mic"
// gets no answer.
void ApiCommand::ApiMicGainSet(const std::string& argText) {
    const CommandArgs args(argText);
    if (!args.has("mic"))
        return;
    if (args.has("init")) {
        for (int index = 0; index < kAnalogChannels; ++index)
            faces.inputs.SetInputAnalogType(index, AnalogType::Microphone, 1);
    }
    // Both groups take the value after the first "gain", whichever word it belongs to.
    const std::string gain = args.value("gain");
    float dB = 0;
    // "mic ampgain 3 pregain 5" reads 3, so groups 1 and 2 both get 3 dB. Text that is not a
    // decimal number leaves both groups unwritten and unanswered, though "init" has already taken
    // effect.
    const bool number = CommandArgs::readDecimal(gain, dB) == Number::Valid;
    if (args.has("ampgain") && number) {
        faces.outputs.WriteOutputGroupVolume(1, dB);
        reply("set mic ampout gain:%s\r\n", gain.c_str());
    }
    if (args.has("pregain") && number) {
        faces.outputs.WriteOutputGroupVolume(2, dB);
        reply("set mic preout gain:%s\r\n", gain.c_str());
    }
}
