#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "control/policychange.h"
#include "foundation/tinythread.h"

// The power manager: power-on and power-off, the auto-standby countdown, the trigger policy, the
// amplifier's output paths and mutes, phantom power and the amplifier mode.
//
// Placeholder until the power manager lands: the main loop starts the ducking thread, then only
// waits on the key input device and drops its events, and nothing powers the unit on by itself.
// The operations keep the flags, the hub calls and the log lines the hub relies on; of the
// board they drive only the power script and the DSP (power-on opens the register transfers
// and downloads its program unless the power method's lock file says it is still loaded,
// power-off shuts the transfers), no board line and no other chip. The countdown is armed and
// disarmed but never expires.
class HardwareControl2D : public TinyThread {
public:
    static HardwareControl2D& getInstance();

    // Returns only when the key input device cannot be opened.
    void illusoryRun();

    // The power-on and power-off sequences, one at a time, on the calling thread: 0.
    int device_poweron();
    int device_poweroff();
    bool IsPowerOn() const { return mPowerOn; }

    // Arms the countdown with autostandby_time minutes, unless auto standby is disabled;
    // arming again keeps the count.
    void StartAutoStandbyTimer();
    // Disarms the countdown and clears its count.
    void StopAutoStandbyTimer();
    // A policy change (control/policychange.h): a trigger change applies the trigger's effect
    // now, an auto-standby change arms the countdown anew. The text is only logged.
    void configChanged(int kind, const std::string& value);
    // The web page changed the trigger operation: acts while the trigger input is active.
    void TriggerOperationChanged(const std::string& oldOperation, const std::string& newOperation);

    // The whole-device mute of the trigger (1 mute): outputs, amplifier paths, mute LED. 0.
    int SetDeviceMuteStatus(int status);
    // Disables (1) or enables (0) the amplifier; the mute LED follows.
    void setAmpMute(int mute);
    // 1 closes both amplifier output paths, 0 opens the one of the present amplifier mode.
    void setAmpOutputMute(int mute);
    // The output pre-mute line.
    void muteoutput(int mute);
    // Input 0..3's phantom power; the common enable follows the first input on and the last off.
    void SetAmpPhantomPower(int input, int on);
    // Bit n set while input n's phantom power is on.
    int GetAmpPhantomPower();
    // The amplifier mode of the mode switches: the hub's mode text and, while the unit is on,
    // the amplifier outputs' attenuators and limiters.
    void AMPModeSelectionHandle();

    // Polls the VolC accessory's detect line.
    void CheckVolcStatus() {}
    // Whether the VolC accessory is plugged in; the placeholder watches no detect line.
    bool GetVolcConnected() const { return false; }
    // Whether any input carries signal, which holds the auto-standby countdown.
    void UpdateInputStat(int) {}

    // Set while the unit is powered on.
    std::atomic<bool> mPowerOn{false};
    // Set from the start to the end of a power-on sequence.
    std::atomic<bool> mPowerOnRunning{false};
    // Set while amplifier protection has tripped.
    std::atomic<bool> mAmpProtected{false};
    // Set during a low-power standby, and by a firmware update.
    std::atomic<bool> mSleepEntered{false};
    // One bit per input 0..5 while its LED shows clipping.
    std::atomic<int> mClipBits{0};

protected:
    void run() override {}

private:
    HardwareControl2D() = default;

    // Serialises power-on and power-off.
    std::mutex mPowerMutex;
    // The auto-standby countdown: armed, and its length in seconds.
    std::atomic<bool> mStandbyArmed{false};
    std::atomic<int> mStandbySeconds{0};
    std::atomic<int> mDeviceMute{0};
    std::atomic<bool> mAmpOutMuted{false};
    std::atomic<int> mPhantomMask{0};
    // The switch code of the mode applied last; 0 until one is.
    std::atomic<int> mAmpMode{0};
};
