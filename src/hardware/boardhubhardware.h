/*
 * Gathers seven hub interfaces in one class, so a single object can be passed wherever one of them
 * is wanted. Calls come in through an interface and go out to the board's singletons, whose state
 * is shared with the separate adapters such as BoardPowerManager and BoardAmpSwitches. The Create
 * methods differ: they build new objects and hand them to the caller.
 */
#pragma once

#include "control/ampswitches.h"
#include "control/audiochainmaker.h"
#include "control/inputstageswitches.h"
#include "control/panelleds.h"
#include "control/powermanager.h"
#include "control/powerpolicy.h"
#include "control/powerrequestqueue.h"

// The hub's reach into the board: the power manager with its policy and switches, the power
// request queue, the LEDs and the audio chain's handles. It holds no state of its own.
class BoardHubHardware : public PowerManager,
                         public PowerRequestQueue,
                         public PowerPolicy,
                         public AmpSwitches,
                         public InputStageSwitches,
                         public PanelLeds,
                         public AudioChainMaker {
public:
    bool IsPowerOn() override;
    bool IsPowerOnRunning() override;
    bool IsAmpProtected() override;
    int device_poweron() override;
    int device_poweroff() override;
    // This call and the next three form the PowerPolicy part, as in BoardPowerPolicy.
    void StartAutoStandbyTimer() override;
    void StopAutoStandbyTimer() override;
    void configChanged(int kind, const std::string& value) override;
    void SetDeviceMuteStatus(int status) override;
    void SetClipDetectEnable(bool on) override;
    void clearClipChannel(unsigned input) override;
    void setAmpMute(int mute) override;
    void setAmpOutputMute(int mute) override;
    void muteoutput(int mute) override;
    // Despite the name, phantom power belongs to InputStageSwitches, together with the clip calls
    // above, and not to AmpSwitches.
    void SetAmpPhantomPower(int input, int on) override;
    int GetAmpPhantomPower() override;
    bool GetVolcConnected() override;
    // Part of PowerManager, like the power calls at the top.
    void SetSleepInProgress(bool on) override;
    void sendEvent(int state) override;
    void SetLedState(int slot, int value) override;
    void PanelBlinkChanged() override;
    std::unique_ptr<OutputHandle> CreateOutputHandle() override;
    std::unique_ptr<HARDWARE_INPUT_OPT> CreateInputHandle() override;
    std::unique_ptr<AdcReadings> CreateAdcReadings() override;
    std::unique_ptr<DuckingEnvironment> CreateDuckingEnvironment() override;
};
