#include "hardware/hardwarecontrol2d.h"

#include "control/systemcontrol.h"
#include "hardware/eventprocess.h"

// The auto-standby countdown, and the board's reports to the standby and trigger policy, which
// decides what they lead to (control/standbydecision.h).

void HardwareControl2D::StartAutoStandbyTimer(int seconds) {
    mEventProcess->SetEvent(EventProcess::kAutoStandbyEvent, 1);
    mEventProcess->SetAutoStandbySeconds(seconds);
}

void HardwareControl2D::StopAutoStandbyTimer() {
    mEventProcess->SetEvent(EventProcess::kAutoStandbyEvent, 0);
    mEventProcess->SetAutoStandbySeconds(0);
}

void HardwareControl2D::sleeptimeup() {
    SystemControl::getInstance().CountdownExpired(inputstat == 1);
}

void HardwareControl2D::UpdateInputStat(int signal) {
    inputstat = signal != 0 ? 1 : 0;
    SystemControl::getInstance().SignalReport(signal == 1);
}

void HardwareControl2D::triggerInput() {
    SystemControl& hub = SystemControl::getInstance();
    hub.ReportTriggerIn();
    hub.TriggerEdge();
}
