#pragma once

#include <cstdint>
#include <string>

#include "control/notstored.h"
#include "foundation/settingrecords.h"

// Standby, trigger and power as the ports change and read them (systemcontrol_power.cpp,
// systemcontrol_standby.cpp). Each setter stores every value it changes in one store;
// kNotStored when that store failed, and then nothing changed, neither the records nor the unit.
class StandbyControl {
public:
    virtual ~StandbyControl() = default;

    // 1 while the trigger is set to put the unit in standby and its input is active.
    virtual int TriggerStandbyActive() = 0;
    // "no", "NO", "nc" or "NC", stored in lower case; others are ignored. 0.
    virtual int SetTriggerMode(const std::string& mode) = 0;
    // 1 changed, 0 refused or unchanged.
    virtual int SetTriggerOperation(const std::string& operation) = 0;
    // 0.
    virtual int SetTrigger(const std::string& value) = 0;
    // "enabled" or "disabled": 0, -1 refused or unchanged, kNotStored.
    virtual int SetNetworkStandby(const std::string& value) = 0;
    // When the text commands' standby mode follows a low-power standby switched off: with the
    // standby values, or stored "Off" again even when the standby already was off (the web
    // page's switch, a second store).
    enum class ModeFollows : uint8_t { Values, Always };
    virtual int SetLowPowerStandby(const std::string& value) = 0;
    virtual int SetLowPowerStandby(const std::string& value, ModeFollows follows) = 0;
    // Minutes (the leading whole number): 0, or -1 for a text that is no number.
    virtual int SetNetworkStandbyTime(const std::string& minutes) = 0;
    virtual int SetLowPowerStandbyTime(const std::string& minutes) = 0;
    // 0.
    virtual int SetAutoStandby(const std::string& value) = 0;
    // 0..240 minutes: 1 changed, 0 otherwise.
    virtual int SetAutoStandbyTime(const std::string& minutes) = 0;
    // 0.
    virtual int SetAudioSignalDetect(const std::string& value) = 0;
    virtual int SetAudioSignalDetectLevel(const std::string& level) = 0;
    virtual int SetStandbyApiPwctrl(const std::string& value) = 0;
    virtual std::string GetStandbyApiMode() = 0;
    // The text commands' standby mode "Eco", "Net" or "Off", with the standby it selects, in
    // one store: 0, -1 for another mode, or kNotStored (nothing changed).
    virtual int SetStandbyMode(const std::string& mode) = 0;
    // The stored text of the trigger or standby setting the text commands name by the word
    // ("Trigger", "StbyMode", ...); empty for another word.
    virtual std::string GetSettingByWord(const std::string& word) = 0;
    // Copies of the standby records.
    virtual StandbySetting GetStandbySetting() = 0;
    // The trigger's effect applied anew, as its contact type may have changed: the text, web
    // and factory setters of the trigger's mode call it once they are done.
    virtual void ReconsiderTrigger() = 0;
    // Nonzero powers on, 0 off, on the calling thread: the sequence's result.
    virtual int powerControlInterface(int on) = 0;
    // Powers off and reboots: the reboot command's exit status.
    virtual int rebootDevice() = 0;
    // Factory reset: powers off, removes the login user, wipes the user data, reboots. 0.
    virtual int resetDevice() = 0;
    // The power manager's and the amplifier's state, and power requests (systemcontrol_links.cpp):
    // without a link nothing is sent, and a reading is false or 0.
    virtual bool IsPowerOn() = 0;
    virtual bool IsAmpProtected() = 0;
    virtual int device_poweron() = 0;
    virtual int device_poweroff() = 0;
    virtual void sendEvent(int state) = 0;
};
