/*
 * Carries out the text commands for output volume, output mute and the output pre-mute, and
 * reports their state. A volume typed through OUTPUT or VOL ends in setVolume, which widens the
 * change to a stereo pair, stores it through OutputsControl and updates the mute LED. The volume
 * and mute helpers return false just when the store refused, and their callers turn that into an
 * "Invalid Command" reply. Typed output numbers start at 1 and become indexes from 0.
 */
#include "interfaces/text/apicommand.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "control/ledslots.h"
#include "control/settingtext.h"
#include "foundation/logging.h"
#include "foundation/printabletext.h"
#include "foundation/settingwords.h"
#include "interfaces/text/audiochannels.h"
#include "interfaces/text/commandargs.h"
#include "interfaces/text/concernshown.h"

namespace {

using Number = CommandArgs::Number;

// OUTPUT clamps a typed volume to these bounds, in dB, while VOL refuses one outside them.
constexpr float kMinVolumeDb = -108.0f;
constexpr float kMaxVolumeDb = 0.0f;
// Outputs 0 and 1 drive the amplifier: the knob of the VolC accessory may own their volume,
// and the front panel's mute LED shows their mute.
constexpr int kAmplifierOutputs = 2;

// The output pre-mute of VOUTMute, "on" until switched.
std::atomic<bool> voutMuted{true};

const char* gainWord() {
    return textWord(&OtherOutputSetting::output_gain);
}

const char* muteWord() {
    return textWord(&OtherOutputSetting::output_mute);
}

// The number is the typed one, from 1. A stored mute that does not read as Mute is reported as 0.
void statusLines(ApiCommand& command, OutputsControl& outputs, int number) {
    const OtherOutputSetting setting = outputs.GetOtherOutputSetting(number - 1);
    command.reply("%s %d %d\r\n", gainWord(), number, shownDb(setting.output_gain));
    command.reply("%s %d %d\r\n", muteWord(), number,
                  wordOf<MuteState>(setting.output_mute) == MuteState::Mute ? 1 : 0);
}

// The volume of the output, or of both outputs of its stereo pair, and the unmute that goes
// with it. While the VolC knob owns the amplifier outputs their volume stays. False when the
// change was not stored.
bool setVolume(ApiCommand& command, const HubFaces& faces, int index, float dB) {
    OutputsControl& outputs = faces.outputs;
    const std::vector<int> targets = pairTargets(index, outputPairStereo(outputs, index));
    // Outputs from index 2 up pass without asking for the knob; for 0 and 1 a connected VolC leads
    // to the branch that just unmutes.
    if (index >= kAmplifierOutputs || !faces.device.GetVolcConnected()) {
        // SetOutputVolumeUnmuted reports success with 0, whereas SetOtherOutputMute below does so
        // with 1.
        if (outputs.SetOutputVolumeUnmuted(targets, dB) != 0)
            return false;
        // Clients are told whole dB, cut towards zero: -20.5 is passed on for storing but
        // announced as -20.
        for (const int target : targets)
            command.replyAndBroadcast("%s %d %d\r\n", gainWord(), target + 1, static_cast<int>(dB));
    } else if (outputs.SetOtherOutputMute(targets, 0) != 1) {
        return false;
    }
    outputs.ShowMuteLed(index, OutputsControl::MuteLed::Named, 0);
    return true;
}

// False when the change was not stored.
bool HandleOutputVolumeSet(ApiCommand& command, const HubFaces& faces, int index,
                           const std::string& text) {
    float dB = 0;
    // Unreadable text counts as handled: true keeps the caller from answering, so the error shows
    // in the log alone.
    if (CommandArgs::readDecimal(text, dB) != Number::Valid) {
        LOG_ERROR("The incoming volume string is incorrect");
        return true;
    }
    if (!setVolume(command, faces, index, std::clamp(dB, kMinVolumeDb, kMaxVolumeDb)))
        return false;
    showConcern(Concern::OtherOutputs);
    return true;
}

// One dB up or down from the named output's own gain, even when its pair is stereo.
bool HandleOutputVolumeAdjust(ApiCommand& command, const HubFaces& faces, int index,
                              const std::string& direction) {
    // With a stereo pair at -20 and -30 and no knob owning it, "OUTPUT1 +" takes -20 to -19, and
    // the set call below then gives both outputs -19.
    const std::string stored = faces.outputs.GetOtherOutputSetting(index).output_gain;
    float dB = 0;
    if (!parseDecimal(stored, dB)) {
        LOG_ERROR("Failed to parse volume: '%s'", stored.c_str());
        return true;
    }
    dB = std::clamp(dB + (direction == "+" ? 1.0f : -1.0f), kMinVolumeDb, kMaxVolumeDb);
    char text[32];
    // The new gain goes back through the text path, rounded to one decimal: -20.26 plus 1 is sent
    // on as "-19.3".
    snprintf(text, sizeof text, "%.1f", dB);
    return HandleOutputVolumeSet(command, faces, index, text);
}

bool HandleOutputMuteSet(ApiCommand& command, OutputsControl& outputs, int index, int mute) {
    const std::vector<int> targets = pairTargets(index, outputPairStereo(outputs, index));
    if (outputs.SetOtherOutputMute(targets, mute) != 1)
        return false;
    for (const int target : targets) {
        // The mute is read back from the settings, so clients hear what the output now holds
        // rather than what was asked.
        command.replyAndBroadcast(
            "%s %d %d\r\n", muteWord(), target + 1,
            wordOf<MuteState>(outputs.GetOtherOutputSetting(target).output_mute) == MuteState::Mute
                ? 1
                : 0);
    }
    outputs.ShowMuteLed(index, OutputsControl::MuteLed::Named, mute);
    showConcern(Concern::OtherOutputs);
    return true;
}

}  // namespace

void ApiCommand::ApiOutputSet(const std::string& argText) {
    LOG_DEBUG("OUTPUT%s", LogExcerpt(argText).c_str());
    // The output digit follows the command word directly: OUTPUT2 -20.
    if (argText.size() < 3) {
        reply("Invalid Command:%s\r\n", PrintableText(argText).c_str());
        return;
    }
    // The blank is part of the match: with no digit before it, "sta" reports each channel in turn.
    if (argText == " sta") {
        for (int number = 1; number <= kAudioChannels; ++number)
            statusLines(*this, faces.outputs, number);
        return;
    }
    const CommandArgs args(argText);
    std::string token, action;
    args.split(token, action);
    // For "2 -20" the token is 2 and the action -20. Comparing one character with '0' +
    // kAudioChannels works while the channel count stays within one digit.
    if (argText[1] != ' ' || token.size() != 1 || token[0] < '1' ||
        token[0] > '0' + kAudioChannels) {
        reply("Invalid Command:%s\r\n", PrintableText(argText).c_str());
        return;
    }
    const int index = token[0] - '1';
    bool stored = true;
    if (action == "+" || action == "-")
        stored = HandleOutputVolumeAdjust(*this, faces, index, action);
    else if (action == "mute")
        stored = HandleOutputMuteSet(*this, faces.outputs, index, 1);
    else if (action == "unmute")
        stored = HandleOutputMuteSet(*this, faces.outputs, index, 0);
    else if (action == "sta")
        statusLines(*this, faces.outputs, index + 1);
    else
        stored = HandleOutputVolumeSet(*this, faces, index, action);
    if (!stored)
        reply("Invalid Command:%s\r\n", PrintableText(argText).c_str());
}

void ApiCommand::ApiVolumeSet(const std::string& argText) {
    LOG_DEBUG("VOL%s", LogExcerpt(argText).c_str());
    if (argText.size() < 3 || argText[1] != ' ' || argText[0] < '1' ||
        argText[0] > '0' + kAudioChannels) {
        reply("Invalid Command:%s\r\n", PrintableText(argText).c_str());
        return;
    }
    const int number = argText[0] - '0';
    std::string volume = argText.substr(2);
    // For text of blanks alone find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
    // string is erased.
    volume.erase(volume.find_last_not_of(' ') + 1);
    LOG_DEBUG("channel:%d, volumeStr:%s", number, LogExcerpt(volume).c_str());
    int dB = 0;
    const bool read = CommandArgs::readWhole(volume, dB) == Number::Valid;
    LOG_DEBUG("api set volume: %s, val: %d", LogExcerpt(volume).c_str(), dB);
    if (!read) {
        reply("Invalid volume value\r\n");
        return;
    }
    if (dB < kMinVolumeDb || dB > kMaxVolumeDb) {
        reply("Volume Out Of Range\r\n");
        return;
    }
    const int index = number - 1;
    if (!setVolume(*this, faces, index, static_cast<float>(dB))) {
        reply("Invalid Command:%s\r\n", PrintableText(argText).c_str());
        return;
    }
    // The gains are read back because a connected VolC knob may have kept them away from the typed
    // value. Both outputs share one LED slot, so it shows the higher of the two steps.
    if (index < kAmplifierOutputs && !faces.standby.IsAmpProtected()) {
        float gains[kAmplifierOutputs] = {};
        for (int amplifier = 0; amplifier < kAmplifierOutputs; ++amplifier)
            parseDecimal(faces.outputs.GetOtherOutputSetting(amplifier).output_gain,
                         gains[amplifier]);
        faces.device.SetLedState(kLevelLedSlot, std::max(OutputsControl::FindVolumeStep(gains[0]),
                                                         OutputsControl::FindVolumeStep(gains[1])));
    }
    showConcern(Concern::OtherOutputs);
    reply("VOL%d %d\r\n", number, dB);
}

void ApiCommand::ApiVoutMuteSet(const std::string& argText) {
    const CommandArgs args(argText);
    // -1 means neither word was found; "on" is looked for first and wins if both occur.
    int mute = -1;
    if (args.has("on"))
        mute = 1;
    else if (args.has("off"))
        mute = 0;
    if (mute < 0) {
        if (args.has("sta"))
            reply("VOUTMute %s\r\n", voutMuted ? "on" : "off");
        else
            reply("Invalid value\r\n");
        return;
    }
    reply(mute ? "VOUTMute on\r\n" : "VOUTMute off\r\n");
    // Later "sta" answers come from this flag, not from the two output calls below, which both get
    // the same value.
    voutMuted = mute == 1;
    faces.outputs.muteoutput(mute);
    faces.outputs.setAmpOutputMute(mute);
}
