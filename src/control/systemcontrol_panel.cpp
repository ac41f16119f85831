#include "control/systemcontrol.h"

void SystemControl::SetBlink(const std::string& text) {
    withRecords([&] { blink = text; });
    if (hardware)
        hardware->PanelBlinkChanged();
}

void SystemControl::SetUpgrading(int upgrading) {
    withRecords([&] { usbUpdate.upgrading = upgrading; });
    if (hardware)
        hardware->PanelBlinkChanged();
}
