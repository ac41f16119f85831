#pragma once

// The power manager as the hub drives it: its flags and the power sequences. The board's is the
// HardwareControl2D behind BoardPowerManager (src/hardware). Any thread may call it; the
// sequences run on the calling thread, one at a time.
class PowerManager {
public:
    virtual ~PowerManager() = default;

    virtual bool IsPowerOn() = 0;
    // Set while a power-on sequence runs.
    virtual bool IsPowerOnRunning() = 0;
    // Set while amplifier protection has tripped.
    virtual bool IsAmpProtected() = 0;
    // The power-on and power-off sequences: 0.
    virtual int device_poweron() = 0;
    virtual int device_poweroff() = 0;
    // While set, no power-on starts (a firmware update runs).
    virtual void SetSleepInProgress(bool on) = 0;
};
