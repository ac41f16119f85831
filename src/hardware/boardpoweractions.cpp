/*
 * Turns the standby policy's decisions into HardwareControl2D calls.
 */
#include "hardware/boardpoweractions.h"

#include "hardware/hardwarecontrol2d.h"

// The result of device_poweron() is dropped, so the policy does not learn it here.
void BoardPowerActions::powerOnNow() {
    HardwareControl2D::getInstance().device_poweron();
}

// The flag becomes 1 for mute, 0 for unmute.
void BoardPowerActions::deviceMute(bool mute) {
    HardwareControl2D::getInstance().SetDeviceMuteStatus(mute ? 1 : 0);
}

void BoardPowerActions::armCountdown(int seconds) {
    HardwareControl2D::getInstance().StartAutoStandbyTimer(seconds);
}

void BoardPowerActions::disarmCountdown() {
    HardwareControl2D::getInstance().StopAutoStandbyTimer();
}
