#pragma once

#include <optional>
#include <string>
#include <vector>

#include "control/notstored.h"
#include "foundation/settingrecords.h"
#include "foundation/settingwords.h"

// The inputs as the ports change and read them (systemcontrol_input.cpp). Inputs 0..5 form
// the pairs 0-1, 2-3, 4-5; a pair whose first input is "stereo" takes gain, mode and ducking
// changes on both inputs. Only inputs 0..3 have phantom power and a type. Each setter stores
// what it changes before it applies it: kNotStored (nothing changed, neither the records nor
// the unit) when the database refused it. A forced re-apply of what is stored stores nothing.
class InputsControl {
public:
    virtual ~InputsControl() = default;

    // The input's last signal presence, 0 or 1 (0 for an input above 5 or before init).
    virtual int GetInputSignalState(unsigned input) = 0;
    virtual void ClearInputSignalState(unsigned input) = 0;
    // -60..10 dB: 1 stored, 0 refused.
    virtual int SetInputGain(int input, float dB, int force) = 0;
    // Nonzero mutes each input of the list, in one store; a partner does not follow. 0.
    virtual int SetInputMute(const std::vector<int>& inputs, int mute) = 0;
    // "stereo" or "mono" for both inputs of the pair: 1 stored, 0 refused or unchanged.
    virtual int SetAnalogInputMode(int input, const std::string& mode, int force) = 0;
    // 1 when applied to the DSP, else 0.
    virtual int SetInputAnalogType(int input, AnalogType type, int force) = 0;
    // The same for each input of the list, in one store: the result of the last input.
    virtual int SetInputAnalogType(const std::vector<int>& inputs, AnalogType type, int force) = 0;
    // Inputs counted from 1: the type changes under a fade out and back in. 0, or kNotStored
    // when a change was not stored.
    virtual int SwitchInputAnalogType(const std::vector<int>& inputs, AnalogType type) = 0;
    // The same for a type and a phantom power at once; one not given leaves that setting. A phantom
    // change runs inside the input mute cycle: the amplifier, outputs 3 and 4 and the input stage
    // silent and input clip detection off (it stays off: the caller turns it on again once the
    // inputs have settled), and waits for the supply to settle.
    virtual int SwitchInputStage(const std::vector<int>& inputs, std::optional<AnalogType> type,
                                 std::optional<OnOff> phantom) = 0;
    // Persists input_gain and input_threshold, and for inputs 0..3 input_mode and analog_type:
    // 0, or kNotStored.
    virtual int SaveInputSettings(int input) = 0;
    // Copies of the stored input records (inputs 0..5).
    virtual InputSetting GetInputSetting(int input) = 0;
    virtual std::vector<InputSetting> GetInputSettings() = 0;
    // Whether the pair of the input is stereo (its first input's mode).
    virtual bool InputPairStereo(int input) = 0;
    // The flag of a web input change running: the ducking process leaves the input LEDs alone.
    virtual void SetInputChanging(bool changing) = 0;
    // The input stage's switches, as the amplifier link sets them: phantom power by input,
    // the inputs' clip detection and an input's held clip indication.
    virtual void SetAmpPhantomPower(int input, int on) = 0;
    virtual int GetAmpPhantomPower() = 0;
    virtual void SetClipDetectEnable(bool on) = 0;
    virtual void clearClipChannel(unsigned input) = 0;
};
