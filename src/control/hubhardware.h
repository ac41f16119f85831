#pragma once

#include <string>

// What the hub's power, standby, volume and input setters act on outside the hub: the power
// manager with its flags and power requests, the front-panel LEDs and the Dante module. The
// board's own is BoardHubHardware; a unit test gives the hub one that records what it is asked.
class HubHardware {
public:
    virtual ~HubHardware() = default;

    // The power manager (HardwareControl2D).
    virtual bool IsPowerOn() = 0;
    // Set while a power-on sequence runs.
    virtual bool IsPowerOnRunning() = 0;
    // Set while amplifier protection has tripped.
    virtual bool IsAmpProtected() = 0;
    virtual int device_poweron() = 0;
    virtual int device_poweroff() = 0;
    virtual void StartAutoStandbyTimer() = 0;
    virtual void StopAutoStandbyTimer() = 0;
    virtual void configChanged(int kind, const std::string& value) = 0;
    virtual void SetDeviceMuteStatus(int status) = 0;
    virtual void setAmpMute(int mute) = 0;
    virtual void setAmpOutputMute(int mute) = 0;
    // The output pre-mute line (1 mutes).
    virtual void muteoutput(int mute) = 0;
    virtual void SetAmpPhantomPower(int input, int on) = 0;
    // Bit n set while input n's phantom power is on (inputs 0..3).
    virtual int GetAmpPhantomPower() = 0;
    // Set while the VolC accessory is plugged in: its knob owns outputs 0 and 1's volume.
    virtual bool GetVolcConnected() = 0;
    // While set, no power-on starts (a firmware update runs).
    virtual void SetSleepInProgress(bool on) = 0;

    // Posts a power request (PowerOnOffEventHandler).
    virtual void sendEvent(int state) = 0;

    // CurrentLed.
    virtual void SetLedState(int slot, int value) = 0;

    // DanteHandle.
    virtual void Dante_Plugged(int on) = 0;
    virtual bool IsCardInserted() = 0;
    // Starts the module link thread; a link already running lets the new thread end at once.
    virtual void StartDanteLink() = 0;
};

class BoardHubHardware : public HubHardware {
public:
    bool IsPowerOn() override;
    bool IsPowerOnRunning() override;
    bool IsAmpProtected() override;
    int device_poweron() override;
    int device_poweroff() override;
    void StartAutoStandbyTimer() override;
    void StopAutoStandbyTimer() override;
    void configChanged(int kind, const std::string& value) override;
    void SetDeviceMuteStatus(int status) override;
    void setAmpMute(int mute) override;
    void setAmpOutputMute(int mute) override;
    void muteoutput(int mute) override;
    void SetAmpPhantomPower(int input, int on) override;
    int GetAmpPhantomPower() override;
    bool GetVolcConnected() override;
    void SetSleepInProgress(bool on) override;
    void sendEvent(int state) override;
    void SetLedState(int slot, int value) override;
    void Dante_Plugged(int on) override;
    bool IsCardInserted() override;
    void StartDanteLink() override;
};
