/*
 * Reports gain, mute and pair mode of the output channels as JSON and applies a put to them
 * channel by channel. Within a channel the mode comes first, because the pairing it leaves decides
 * which channels the mute and the gain address; the LEDs come last, from the gains the hub holds
 * by then. A store that fails ends the put at once, and nothing here undoes what was applied
 * before it. Reports count channels from 0 ("ch0"), puts from 1 ("chout1").
 */
#include "interfaces/web/otheroutputconfigure.h"

#include <algorithm>
#include <string>
#include <vector>

#include <cjson/cJSON.h>

#include "control/ask.h"
#include "control/hubfaces.h"
#include "control/ledslots.h"
#include "foundation/logging.h"
#include "foundation/settingwords.h"
#include "foundation/textnumber.h"
#include "interfaces/text/audiochannels.h"
#include "interfaces/web/putmembers.h"

namespace {

constexpr const char* kGroup = "other_output_settings";

std::string key(const char* prefix, size_t index) {
    return prefix + std::to_string(index);
}

// The stored gain in whole dB, truncated.
std::string shownGain(const std::string& stored) {
    float gain = 0;
    // The limits also keep the cast to int below defined, since 1e9 fits an int.
    if (readDecimal(stored, -1e9f, 1e9f, gain) != NumberRead::Ok) {
        LOG_ERROR("gain error");
        // Without a point, find gives npos and substr returns the whole text, so "abc" is shown as
        // it is.
        return stored.substr(0, stored.find('.'));
    }
    // The cast cuts toward zero: "-12.75" is shown as "-12" and "-0.5" as "0".
    return std::to_string(static_cast<int>(gain));
}

// Channels count from 0 here, so these are "chout1" and "chout2" of a put.
bool isAmpOutput(int channel) {
    return channel == 0 || channel == 1;
}

// The mute LED and the level bar after a change of an amplifier output.
void showAmpOutputs(const HubFaces& faces, int channel, bool muteGiven, bool muted) {
    float gains[2] = {0, 0};
    // Both gains are read whichever channel changed, because the one level LED shows the higher of
    // the two steps.
    for (const int amp : {0, 1})
        parseDecimal(faces.outputs.GetOtherOutputSetting(amp).output_gain, gains[amp]);
    // The value of muted means something only when the put carried a mute.
    if (muteGiven)
        faces.outputs.ShowMuteLed(channel, OutputsControl::MuteLed::SpeakerLine, muted ? 1 : 0);
    if (!faces.standby.IsAmpProtected())
        faces.device.SetLedState(kLevelLedSlot, std::max(OutputsControl::FindVolumeStep(gains[0]),
                                                         OutputsControl::FindVolumeStep(gains[1])));
}

}  // namespace

int OtherOutputConfigure::GetConfigure(cJSON* response) {
    LOG_DEBUG("-------->update other output info");
    const DeviceState device = faces.device.GetDeviceState();
    const std::string& dante = device.dantePlugged;
    const std::string& danteCard = device.danteCard;
    const std::string& ampMode = device.ampMode;
    const std::string& volc = device.volcConnected;
    const std::vector<OtherOutputSetting> otherOutputs = faces.outputs.GetOtherOutputSettings();
    // The mute shown comes from the DSP outputs' attenuator mute, not from the record that
    // supplies gain and mode.
    std::vector<std::string> atteMutes;
    for (const OutputSetting& output : faces.outputs.GetOutputSettings())
        atteMutes.push_back(output.atte_mute);
    addType(response, kGroup);
    cJSON_AddStringToObject(response, "dante", dante.c_str());
    cJSON_AddStringToObject(response, "dante_version", danteCard.c_str());
    cJSON_AddStringToObject(response, "ampmode", ampMode.c_str());
    cJSON_AddStringToObject(response, "volc", volc.c_str());
    // On -1 the response keeps the members added so far, but no channel data.
    if (!addLoginStatus(response))
        return -1;

    cJSON* gain = cJSON_AddObjectToObject(response, webKey(&OtherOutputSetting::output_gain));
    cJSON* mode = cJSON_AddObjectToObject(response, webKey(&OtherOutputSetting::output_mode));
    cJSON* mute = cJSON_AddObjectToObject(response, webKey(&OtherOutputSetting::output_mute));
    // A mode belongs to a pair and is taken from its even channel: channel 4 supplies "g2", and
    // channel 5 adds only its gain.
    for (size_t k = 0; k < otherOutputs.size(); ++k) {
        cJSON_AddStringToObject(gain, key("ch", k).c_str(),
                                shownGain(otherOutputs[k].output_gain).c_str());
        if (k % 2 == 0)
            cJSON_AddStringToObject(mode, key("g", k / 2).c_str(),
                                    otherOutputs[k].output_mode.c_str());
    }
    // A stored word that is no mute state compares unequal and is reported as "off".
    for (size_t k = 0; k < atteMutes.size(); ++k)
        cJSON_AddStringToObject(mute, key("ch", k).c_str(),
                                wordOf<MuteState>(atteMutes[k]) == MuteState::Mute ? "on" : "off");
    return 0;
}

int OtherOutputConfigure::SetConfigure(cJSON* request, cJSON* response) {
    // The token of a login with the factory credentials changes nothing: only a logged-in web
    // user may.
    if (!webUserLoggedIn())
        return 0;
    for (int i = 0; i < kAudioChannels; ++i) {
        const cJSON* channel = PutObject(request, "chout" + std::to_string(i + 1));
        if (!channel)
            continue;
        std::string mode, mute, gain;
        bool modeChanged = false;
        if (PutText(channel, webKey(&OtherOutputSetting::output_mode), mode) && !mode.empty()) {
            // Read before the setter runs, since afterwards the old mode could no longer be
            // compared with the new one.
            const std::string stored = faces.outputs.GetOtherOutputSetting(i).output_mode;
            // An unknown mode word is passed over without ending the put: the channel's mute and
            // gain are still applied.
            const bool refused = !wordOf<ChannelMode>(mode);
            if (!refused && faces.outputs.SetOtherOutputMode(i, mode) != 1)
                return answerNotStored(response, kGroup);
            modeChanged = !refused && mode != stored;
        }
        // Asked after the mode is stored, so that the targets follow a pairing changed by this
        // same put.
        const bool stereo = outputPairStereo(faces.outputs, i);
        const std::vector<int> members = pairTargets(i, stereo);

        const bool muteGiven = PutText(channel, webKey(&OtherOutputSetting::output_mute), mute);
        // An absent mute leaves the text empty and muted true, so each use of muted depends on
        // muteGiven. A given word other than "off" mutes.
        const bool muted = mute != "off";
        if (muteGiven) {
            LOG_DEBUG(muted ? "------------->mute" : "------------->unmute");
            Ask ask(feed, Show::WhenStored);
            // A new pairing shows on the page; the text clients keep the channel's mute.
            for (const int member : modeChanged ? std::vector<int>{} : members)
                ask.line(settingOf(&OtherOutputSetting::output_mute), member);
            if (faces.outputs.SetOtherOutputMute(members, muted) != 1)
                return answerNotStored(response, kGroup);
        }
        // The VolC accessory's knob owns the amplifier outputs' volume while it is plugged in.
        const bool volcOwned = isAmpOutput(i) && faces.device.GetVolcConnected();
        bool gainApplied = false;
        if (PutText(channel, webKey(&OtherOutputSetting::output_gain), gain) && !gain.empty() &&
            !volcOwned) {
            // Throws for a text without a number, which ends the put after this channel's mode and
            // mute were already applied.
            const float dB = PutDecimal(gain);
            int result = 0;
            {
                // The inner block ends the ask as soon as the setter has returned, before a
                // failure is answered or an LED changes.
                Ask ask(feed, Show::WhenStored);
                // With a mute in the same put the text clients hear of the mute alone.
                for (const int member : muteGiven ? std::vector<int>{} : members)
                    ask.line(settingOf(&OtherOutputSetting::output_gain), member, gain);
                result = faces.outputs.SetOutputVolume(members, dB);
            }
            if (result == kNotStored)
                return answerNotStored(response, kGroup);
            // An answer that is neither 0 nor kNotStored lets the put go on, but does not count as
            // a new gain for the LEDs.
            gainApplied = result == 0;
        }
        if (isAmpOutput(i) && (muteGiven || gainApplied))
            showAmpOutputs(faces, i, muteGiven, muted);
    }
    return 0;
}
