#include "control/systemcontrol.h"

void SystemControl::SetBlink(const std::string& text) {
    device.write([&](DeviceState& state) { state.blink = text; });
    if (leds)
        leds->PanelBlinkChanged();
}

void SystemControl::SetUpgrading(int upgrading) {
    usbUpdate.write([&](UsbUpdateState& state) { state.upgrading = upgrading; });
    if (leds)
        leds->PanelBlinkChanged();
}
