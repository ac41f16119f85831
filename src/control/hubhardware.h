#pragma once

#include <memory>
#include <string>

#include "control/adcreadings.h"
#include "control/duckingenvironment.h"
#include "control/hardware_input_opt.h"
#include "control/outputhandle.h"

// What the hub acts on below it: the power manager with its flags and power requests and the
// front-panel LEDs; and the maker of the audio chain's handles, which SystemControl::init builds
// once. The board's is BoardHubHardware (src/hardware), which main
// gives the hub before init; a unit test gives it one that records what it is asked.
//
// Any thread may call any operation. The power operations run the transition on the calling
// thread, one at a time.
class HubHardware {
public:
    virtual ~HubHardware() = default;

    // The power manager (HardwareControl2D): its flags.
    virtual bool IsPowerOn() = 0;
    // Set while a power-on sequence runs.
    virtual bool IsPowerOnRunning() = 0;
    // Set while amplifier protection has tripped.
    virtual bool IsAmpProtected() = 0;
    // The power-on and power-off sequences: 0.
    virtual int device_poweron() = 0;
    virtual int device_poweroff() = 0;
    // Arms the auto-standby countdown with the hub's autostandby_time, unless auto standby is
    // disabled; arming again keeps the count.
    virtual void StartAutoStandbyTimer() = 0;
    // Disarms the countdown and clears its count.
    virtual void StopAutoStandbyTimer() = 0;
    // A policy change (control/policychange.h); the text is only logged.
    virtual void configChanged(int kind, const std::string& value) = 0;
    // The trigger's whole-device mute (1) or unmute (0).
    virtual void SetDeviceMuteStatus(int status) = 0;
    // The monitoring loop's input clip detection on or off.
    virtual void SetClipDetectEnable(bool on) = 0;
    // Input 0..3 is no longer held down for clipping; its pair's clip LEDs are released.
    virtual void clearClipChannel(unsigned input) = 0;
    // Disables (1) or enables (0) the amplifier; the mute LED follows.
    virtual void setAmpMute(int mute) = 0;
    // 1 closes both amplifier output paths, 0 opens the one of the present amplifier mode.
    virtual void setAmpOutputMute(int mute) = 0;
    // The output pre-mute line (1 mutes).
    virtual void muteoutput(int mute) = 0;
    // Input 0..3's phantom power (1 on).
    virtual void SetAmpPhantomPower(int input, int on) = 0;
    // Bit n set while input n's phantom power is on (inputs 0..3).
    virtual int GetAmpPhantomPower() = 0;
    // Set while the VolC accessory is plugged in: its knob owns outputs 0 and 1's volume.
    virtual bool GetVolcConnected() = 0;
    // While set, no power-on starts (a firmware update runs).
    virtual void SetSleepInProgress(bool on) = 0;

    // Posts a power request (control/powerrequest.h) and returns at once; a later request
    // replaces one not yet taken.
    virtual void sendEvent(int state) = 0;

    // A front-panel LED slot (control/ledslots.h) takes the value.
    virtual void SetLedState(int slot, int value) = 0;
    // The hub's blink setting or the firmware update's upgrading flag changed: the front panel
    // looks at them now (its thread sleeps while nothing changes).
    virtual void PanelBlinkChanged() = 0;

    // The objects SystemControl::init builds and keeps for the life of the process.
    virtual std::unique_ptr<OutputHandle> CreateOutputHandle() = 0;
    virtual std::unique_ptr<HARDWARE_INPUT_OPT> CreateInputHandle() = 0;
    virtual std::unique_ptr<AdcReadings> CreateAdcReadings() = 0;
    virtual std::unique_ptr<DuckingEnvironment> CreateDuckingEnvironment() = 0;
};
