/*
 * Small accessors for the hub's runtime state: plain members hold single values such as DSP
 * readiness, while the device and USB update records sit in holders read with get() and, for the
 * device, changed through write().
 */
#include "control/systemcontrol.h"

#include "foundation/settingwords.h"

bool SystemControl::IsDspReady() const {
    return dspReady;
}

void SystemControl::SetDspReady(bool ready) {
    dspReady = ready;
}

// Looks the setting up on each call, so a changed autoonmethod counts from the next call on.
bool SystemControl::ReloadDspEveryPower() {
    return wordOf<AutoOnMethod>(systemSettings.field(&SystemSetting::autoonmethod)) ==
           AutoOnMethod::ReloadDsp;
}

void SystemControl::SkipNextSystemReport() {
    skipSystemReport = true;
}

bool SystemControl::TakeSkippedSystemReport() {
    // Reading also clears the flag, so one request is taken once.
    return skipSystemReport.exchange(false);
}

int SystemControl::GetReportedTemperature() const {
    return temperature;
}

void SystemControl::SetReportedTemperature(int degrees) {
    temperature = degrees;
}

int SystemControl::GetFsCheckProgress() const {
    return fsCheckProgress;
}

void SystemControl::SetFsCheckProgress(int percent) {
    fsCheckProgress = percent;
}

DeviceState SystemControl::GetDeviceState() const {
    return device.get();
}

void SystemControl::SetAmpMode(const std::string& mode) {
    // The callback touches one field and leaves the rest of the record as it was.
    device.write([&](DeviceState& state) { state.ampMode = mode; });
}

void SystemControl::SetVolcConnected(bool connected) {
    device.write([&](DeviceState& state) { state.volcConnected = connected ? "true" : "false"; });
}

UsbUpdateState SystemControl::GetUsbUpdateState() const {
    return usbUpdate.get();
}
