/*
 * Shows and changes the mixer matrix for the web pages. A read gives the device facts first, then
 * one object per output with its inputs' gains and mutes. A put walks the same names, compares
 * each value given with the stored one and passes only real changes to the mixer's setters. An Ask
 * holding the changed line is set up before each setter call, so that order must stay.
 */
#include "interfaces/web/mixerconfigure.h"

#include <string>
#include <vector>

#include <cjson/cJSON.h>

#include "control/ask.h"
#include "control/mixersettings.h"
#include "foundation/logging.h"
#include "foundation/printabletext.h"
#include "foundation/textnumber.h"
#include "interfaces/web/putmembers.h"

namespace {

constexpr const char* kMixerSettingsGroup = "mixer_settings";

// Outputs are "chout1" to "chout6" in the JSON, but 0 to 5 in the hub's indexes and as bit
// positions in its masks.
constexpr size_t kMixerOutputs = 6;

// A put's gain in whole dB, truncated: false for a text that is no number.
bool wholeGain(const std::string& text, int& gain) {
    float value = 0;
    // Far beyond the mixer's range, yet safe to truncate; the hub refuses what lies outside.
    if (readDecimal(text, -1000.0f, 1000.0f, value) != NumberRead::Ok)
        return false;
    // The cast cuts towards zero: "-3.7" becomes -3, and both "0.5" and "-0.5" become 0.
    gain = static_cast<int>(value);
    return true;
}

// The stored gain in whole dB; a text that is no number ends the put.
int storedWholeGain(const std::string& stored) {
    // Truncated just as wholeGain does, so that the two can be compared: a stored "-3.5" equals a
    // put of "-3".
    return static_cast<int>(PutDecimal(stored));
}

}  // namespace

int MixerConfigure::GetConfigure(cJSON* response) {
    const DeviceState device = faces.device.GetDeviceState();
    const std::string& dante = device.dantePlugged;
    const std::string& danteCard = device.danteCard;
    const std::string& ampMode = device.ampMode;
    const std::vector<MixerSetting> mixers = faces.mixer.GetMixerSettings();
    addType(response, "mixer_settings");
    cJSON_AddStringToObject(response, "dante", dante.c_str());
    cJSON_AddStringToObject(response, "dante_version", danteCard.c_str());
    cJSON_AddStringToObject(response, "ampmode", ampMode.c_str());
    // Without a login status the read ends here with -1, before the matrix is added; the type and
    // device fields are already in the answer.
    if (!addLoginStatus(response))
        return -1;

    cJSON* matrix = cJSON_AddObjectToObject(response, "mixer_settings");
    for (size_t o = 0; o < kMixerOutputs; ++o) {
        cJSON* output = cJSON_AddObjectToObject(matrix, ("chout" + std::to_string(o + 1)).c_str());
        // The output's object is already added, so a page finds all six even when the hub returns
        // fewer; the missing ones stay empty.
        if (o >= mixers.size())
            continue;
        const MixerSetting& mixer = mixers[o];
        // Bounded by the shorter of the two lists, since both are indexed with i.
        for (size_t i = 0; i < mixer.gain_in.size() && i < mixer.mute_in.size(); ++i) {
            cJSON* input =
                cJSON_AddObjectToObject(output, ("chin" + std::to_string(i + 1)).c_str());
            cJSON_AddStringToObject(input, MixerSettings::gainField().webKey,
                                    beforeDot(mixer.gain_in[i]).c_str());
            cJSON_AddStringToObject(input, MixerSettings::muteField().webKey,
                                    mixer.mute_in[i].c_str());
        }
    }
    return 0;
}

// Sets each crosspoint's gain before its mute, output by output. The first accepted value that
// cannot be stored ends the walk with a "not stored" answer; crosspoints set before it keep their
// new values.
int MixerConfigure::SetConfigure(cJSON* request, cJSON* response) {
    // The token of a login with the factory credentials changes nothing: only a logged-in web
    // user may.
    if (!webUserLoggedIn())
        return 0;
    // The loops look up the expected names rather than walk the request's members: an unknown name
    // is ignored, and a crosspoint left out keeps its values.
    for (int o = 1; o <= static_cast<int>(kMixerOutputs); ++o) {
        const cJSON* output = PutObject(request, "chout" + std::to_string(o));
        if (!output)
            continue;
        for (int n = 1; n <= kMixerInputs; ++n) {
            const cJSON* input = PutObject(output, "chin" + std::to_string(n));
            if (!input)
                continue;
            // The setters take one-bit masks where the getters take indexes: "chin3" of "chout2"
            // is read with 2 and 1, but set with the masks 4 and 2.
            const int inputMask = 1 << (n - 1);
            const int outputMask = 1 << (o - 1);
            std::string text;
            if (PutText(input, MixerSettings::gainField().webKey, text)) {
                const std::string stored = faces.mixer.GetMixerGain(n - 1, o - 1);
                int gain = 0;
                // Whole dB, as the page shows them: a change below 1 dB is none.
                if (!wholeGain(text, gain)) {
                    LOG_ERROR("mixer gain \"%s\" refused: not a number within reach",
                              LogExcerpt(text).c_str());
                } else if (gain != storedWholeGain(stored)) {
                    LOG_DEBUG("currentGainStr: [%s], newGainStr: [%s]", stored.c_str(),
                              LogExcerpt(text).c_str());
                    int result = 0;
                    {
                        // The block ends the Ask as soon as the setter has returned, before the
                        // result is judged.
                        Ask ask(feed, Show::WhenStored);
                        ask.line(MixerSettings::gainField(static_cast<size_t>(n - 1)), o - 1, text);
                        result = faces.mixer.SetMixerGain(inputMask, outputMask,
                                                          static_cast<float>(gain));
                    }
                    // A gain outside the rule's range is no storage failure: the put passes over
                    // it and goes on with the mute.
                    if (result != 0 && MixerSettings::gainField().rule.allows(gain)) {
                        // A gain within the range the hub takes was not stored.
                        return answerNotStored(response, kMixerSettingsGroup);
                    }
                }
            }
            if (PutText(input, MixerSettings::muteField().webKey, text)) {
                const std::string stored = faces.mixer.GetMixerMute(n - 1, o - 1);
                // Compared as text, unlike the gain. The mute is the crosspoint's last step, so
                // continue skips nothing; a step added below would be skipped.
                if (text == stored)
                    continue;
                LOG_DEBUG("currentMute: [%s], newMuteStr: [%s]", stored.c_str(),
                          LogExcerpt(text).c_str());
                int mute = 0;
                // 0 or 1, as the text command takes a crosspoint's mute.
                if (!parseWholeInt(text, mute) || (mute != 0 && mute != 1)) {
                    LOG_ERROR("mixer mute \"%s\" refused", LogExcerpt(text).c_str());
                    continue;
                }
                Ask ask(feed, Show::WhenStored);
                ask.line(MixerSettings::muteField(static_cast<size_t>(n - 1)), o - 1, text);
                if (faces.mixer.SetMixerMute(inputMask, outputMask, mute) != 0)
                    return answerNotStored(response, kMixerSettingsGroup);
            }
        }
    }
    return 0;
}
