#pragma once

#include <string>

#include "control/dantemodule.h"
#include "control/devicestate.h"
#include "control/usbupdatestate.h"
#include "foundation/settingrecords.h"

// The device's identity and state besides its settings, as the ports read them
// (systemcontrol_devicestate.cpp, systemcontrol_panel.cpp, systemcontrol_update.cpp).
class DeviceControl {
public:
    virtual ~DeviceControl() = default;

    // Degrees Celsius while the DSP is ready, else -1.
    virtual int GetTemperature() = 0;
    // "days:hh:mm:ss" since boot.
    virtual std::string GetUptime() = 0;
    // Installs the uploaded file "/tmp/" + name
    // (a plain file name) and restarts the device: 0 once the restart has begun; on the newer
    // platform the installer's result (0 for success, the caller restarts). Otherwise the
    // unit may power on again.
    virtual int firmwareUpdate(const std::string& name) = 0;
    // What makes the LED thread blink the whole front panel: the
    // blink setting ("enabled" blinks; the text is kept as given, in memory only) and the
    // firmware update's upgrading flag (1 blinks). Each wakes the LED thread.
    virtual void SetBlink(const std::string& text) = 0;
    virtual void SetUpgrading(int upgrading) = 0;
    // 0 Z100, 1 Z200.
    virtual int GetModelType() const = 0;
    // A copy of the system row (the identity, the volume step, the countdown and the trigger).
    virtual SystemSetting GetSystemSetting() = 0;
    // The record takes what flash now holds; the database keeps its own.
    virtual void UpdateSerialNumber(const std::string& serialNumber) = 0;
    virtual void UpdateMacAddress(const std::string& address) = 0;
    // The network-audio module: null until start-up has handed it over.
    virtual DanteModule* GetDanteModule() = 0;
    // The VolC accessory is plugged in; a front-panel LED slot set (control/ledslots.h).
    virtual bool GetVolcConnected() = 0;
    virtual void SetLedState(int slot, int value) = 0;
    // Set while the signal processor takes writes: from the end of the power-on's DSP start to
    // the power-off.
    virtual bool IsDspReady() const = 0;
    // A web request for a power change skips the one system report that would show the old
    // state: the next TakeSkippedSystemReport is true, the one after false again.
    virtual void SkipNextSystemReport() = 0;
    virtual bool TakeSkippedSystemReport() = 0;
    // The last temperature the monitoring reported, in degrees Celsius.
    virtual int GetReportedTemperature() const = 0;
    // The file system check's progress in percent.
    virtual int GetFsCheckProgress() const = 0;
    virtual DeviceState GetDeviceState() const = 0;
    virtual UsbUpdateState GetUsbUpdateState() const = 0;
    // The whole seconds since boot as the kernel reports them: false when unreadable.
    static bool ReadUptime(std::string& seconds);
};
