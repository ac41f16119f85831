/*
 * Forwards standby and trigger changes to HardwareControl2D unchanged.
 */
#include "hardware/boardpowerpolicy.h"

#include "hardware/hardwarecontrol2d.h"

// Gives no duration; BoardPowerActions::armCountdown() reaches the same timer with a number of
// seconds.
void BoardPowerPolicy::StartAutoStandbyTimer() {
    HardwareControl2D::getInstance().StartAutoStandbyTimer();
}

void BoardPowerPolicy::StopAutoStandbyTimer() {
    HardwareControl2D::getInstance().StopAutoStandbyTimer();
}

void BoardPowerPolicy::configChanged(int kind, const std::string& value) {
    HardwareControl2D::getInstance().configChanged(kind, value);
}

void BoardPowerPolicy::SetDeviceMuteStatus(int status) {
    HardwareControl2D::getInstance().SetDeviceMuteStatus(status);
}
