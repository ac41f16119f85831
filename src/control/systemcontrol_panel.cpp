/*
 * Holds the blink text or upgrade flag before telling the LEDs, so that they find the new state
 * when they look.
 */
#include "control/systemcontrol.h"

void SystemControl::SetBlink(const std::string& text) {
    device.write([&](DeviceState& state) { state.blink = text; });
    if (links.leds)
        links.leds->PanelBlinkChanged();
}

void SystemControl::SetUpgrading(int upgrading) {
    usbUpdate.write([&](UsbUpdateState& state) { state.upgrading = upgrading; });
    if (links.leds)
        links.leds->PanelBlinkChanged();
}
