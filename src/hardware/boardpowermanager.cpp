/*
 * Answers the hub's power questions and starts the power sequences through HardwareControl2D,
 * without a copy of its state.
 */
#include "hardware/boardpowermanager.h"

#include "hardware/hardwarecontrol2d.h"

bool BoardPowerManager::IsPowerOn() {
    return HardwareControl2D::getInstance().IsPowerOn();
}

// Reads the flag itself at each call, as IsAmpProtected() does, while IsPowerOn() asks a method.
bool BoardPowerManager::IsPowerOnRunning() {
    return HardwareControl2D::getInstance().mPowerOnRunning;
}

bool BoardPowerManager::IsAmpProtected() {
    return HardwareControl2D::getInstance().mAmpProtected;
}

int BoardPowerManager::device_poweron() {
    return HardwareControl2D::getInstance().device_poweron();
}

int BoardPowerManager::device_poweroff() {
    return HardwareControl2D::getInstance().device_poweroff();
}

void BoardPowerManager::SetSleepInProgress(bool on) {
    HardwareControl2D::getInstance().SetSleepInProgress(on);
}
