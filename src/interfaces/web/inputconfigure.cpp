#include "interfaces/web/inputconfigure.h"

#include <mutex>
#include <string>
#include <vector>

#include <cjson/cJSON.h>

#include "control/ask.h"
#include "control/inputsettings.h"
#include "foundation/logging.h"
#include "foundation/settingwords.h"
#include "interfaces/text/audiochannels.h"
#include "interfaces/web/inputsettle.h"
#include "interfaces/web/putmembers.h"

namespace {

constexpr const char* kInputSettingsGroup = "input_settings";

// One web input change at a time.
std::mutex inputSetMutex;

// The key of the field in the group.
const char* webKey(std::string InputSetting::*field) {
    return InputSettings::field(field).webKey;
}

// The input-change flag of one put: cleared when the put ends before its settle step takes it
// over.
class InputChange {
public:
    explicit InputChange(InputsControl& inputs)
        : inputs(inputs), ticket(InputSettle::getInstance().beginPut()) {}
    ~InputChange() {
        if (!settling)
            inputs.SetInputChanging(false);
    }
    InputChange(const InputChange&) = delete;
    InputChange& operator=(const InputChange&) = delete;

    // The put reached its end; cycleTicket is that of its last mute cycle, 0 for none.
    void settle(int cycleTicket) {
        settling = true;
        InputSettle::getInstance().settle(ticket, cycleTicket);
    }

private:
    InputsControl& inputs;
    const int ticket;
    bool settling = false;
};

std::string key(const char* prefix, size_t index) {
    return prefix + std::to_string(index);
}

}  // namespace

int InputConfigure::GetConfigure(cJSON* response) {
    LOG_DEBUG("-------->update input info");
    const std::string dante = faces.device.GetDeviceState().dantePlugged;
    const std::vector<InputSetting> inputs = faces.inputs.GetInputSettings();
    addType(response, "input_settings");
    cJSON_AddStringToObject(response, "dante", dante.c_str());
    if (!addLoginStatus(response))
        return -1;

    cJSON* gain = cJSON_AddObjectToObject(response, webKey(&InputSetting::input_gain));
    cJSON* mode = cJSON_AddObjectToObject(response, webKey(&InputSetting::input_mode));
    cJSON* analogType = cJSON_AddObjectToObject(response, webKey(&InputSetting::analog_type));
    cJSON* mute = cJSON_AddObjectToObject(response, webKey(&InputSetting::mute));
    cJSON* phantom = cJSON_AddObjectToObject(response, webKey(&InputSetting::phantom_power));
    cJSON* signal = cJSON_AddObjectToObject(response, "signal");
    for (size_t i = 0; i < inputs.size(); ++i) {
        cJSON_AddStringToObject(gain, key("ch", i).c_str(),
                                beforeDot(inputs[i].input_gain).c_str());
        if (i % 2 == 0)
            cJSON_AddStringToObject(mode, key("g", i / 2).c_str(), inputs[i].input_mode.c_str());
        if (i < kAnalogChannels)
            cJSON_AddStringToObject(analogType, key("ch", i).c_str(),
                                    inputs[i].analog_type.c_str());
        cJSON_AddStringToObject(mute, key("ch", i).c_str(), inputs[i].mute.c_str());
        if (i < kAnalogChannels)
            cJSON_AddStringToObject(phantom, key("ch", i).c_str(), inputs[i].phantom_power.c_str());
        cJSON_AddNumberToObject(signal, key("ch", i).c_str(),
                                faces.inputs.GetInputSignalState(static_cast<unsigned>(i)));
    }
    return 0;
}

int InputConfigure::SetConfigure(cJSON* request, cJSON* response) {
    // The token of a login with the factory credentials changes nothing: only a logged-in web
    // user may.
    if (!webUserLoggedIn())
        return 0;
    std::lock_guard<std::mutex> lock(inputSetMutex);
    InputChange change(faces.inputs);
    int cycleTicket = 0;
    for (int c = 0; c < kAudioChannels; ++c) {
        const cJSON* input = PutObject(request, "chin" + std::to_string(c + 1));
        if (!input)
            continue;
        std::string mode, type, gain, mute, phantom;
        // The pairing comes first: the rest of the member is for the pairing it asks for.
        if (PutText(input, webKey(&InputSetting::input_mode), mode) &&
            InputSettings::allows(&InputSetting::input_mode, mode)) {
            {
                Ask ask(feed, Show::Always);
                ask.line(InputSettings::field(&InputSetting::input_mode), c, mode);
                if (faces.inputs.SetAnalogInputMode(c, mode, 0) == kNotStored)
                    return answerNotStored(response, kInputSettingsGroup);
            }
            if (wordOf<ChannelMode>(mode) == ChannelMode::Stereo) {
                const int even = c & ~1;
                if (faces.ducking.SetDuckingEnable(even, 1, 0) == kNotStored ||
                    faces.ducking.SetDuckingEnable(even + 1, 1, 0) == kNotStored)
                    return answerNotStored(response, kInputSettingsGroup);
            }
        }
        const InputSetting stored = faces.inputs.GetInputSetting(c);
        const std::vector<int> members =
            pairTargets(c, wordOf<ChannelMode>(stored.input_mode) == ChannelMode::Stereo);
        // The other ports are shown the change for the input, or for both of its stereo pair.
        const auto ask = [&](Ask& asked, std::string InputSetting::*field,
                             const std::string& value) {
            for (const int member : members)
                asked.line(InputSettings::field(field), member, value);
        };

        // A gain or a mute is the whole change.
        if (PutText(input, webKey(&InputSetting::input_gain), gain)) {
            Ask asked(feed, Show::WhenStored);
            ask(asked, &InputSetting::input_gain, gain);
            if (faces.inputs.SetInputGain(c, PutDecimal(gain), 0) == kNotStored)
                return answerNotStored(response, kInputSettingsGroup);
            return 0;
        }
        if (PutText(input, webKey(&InputSetting::mute), mute)) {
            Ask asked(feed, Show::Always);
            ask(asked, &InputSetting::mute, mute);
            if (faces.inputs.SetInputMute(members, wordOf<OnOff>(mute) == OnOff::On) == kNotStored)
                return answerNotStored(response, kInputSettingsGroup);
            return 0;
        }
        if (c < kAnalogChannels) {
            if (!(PutText(input, webKey(&InputSetting::analog_type), type) &&
                  InputSettings::allows(&InputSetting::analog_type, type) &&
                  type != stored.analog_type))
                type.clear();
            if (!(PutText(input, webKey(&InputSetting::phantom_power), phantom) &&
                  InputSettings::allows(&InputSetting::phantom_power, phantom) &&
                  phantom != stored.phantom_power))
                phantom.clear();
            // A microphone's phantom supply goes off when the input becomes a line input.
            if (!type.empty() && wordOf<AnalogType>(stored.analog_type) == AnalogType::Microphone) {
                bool powered = false;
                for (const int member : members)
                    powered = powered ||
                              wordOf<OnOff>(faces.inputs.GetInputSetting(member).phantom_power) ==
                                  OnOff::On;
                if (powered)
                    phantom = textOf(OnOff::Off);
            }
            if (!type.empty() || !phantom.empty()) {
                std::vector<int> numbers;
                for (const int member : members)
                    numbers.push_back(member + 1);
                // A phantom change runs the mute cycle, which turns clip detection off.
                if (!phantom.empty())
                    cycleTicket = InputSettle::getInstance().beginMuteCycle();
                {
                    Ask asked(feed, Show::Always);
                    if (!type.empty())
                        ask(asked, &InputSetting::analog_type, type);
                    if (!phantom.empty())
                        ask(asked, &InputSetting::phantom_power, phantom);
                    if (faces.inputs.SwitchInputStage(numbers, wordOf<AnalogType>(type),
                                                      wordOf<OnOff>(phantom)) == kNotStored) {
                        change.settle(cycleTicket);
                        return answerNotStored(response, kInputSettingsGroup);
                    }
                }
                // A line input's stage was set anew for its type: it is no longer held down for
                // clipping (an input of the pair left out keeps its hold and its ramp back), and
                // its signal state starts anew.
                for (const int member : members) {
                    if (!type.empty() && wordOf<AnalogType>(type) != AnalogType::Microphone) {
                        faces.inputs.clearClipChannel(static_cast<unsigned>(member));
                        faces.inputs.ClearInputSignalState(static_cast<unsigned>(member));
                    }
                }
            }
        }
    }
    change.settle(cycleTicket);
    return 0;
}
