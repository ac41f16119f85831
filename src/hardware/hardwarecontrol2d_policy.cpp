#include "hardware/hardwarecontrol2d.h"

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
    boardHub().policy.CountdownExpired(inputstat == 1);
}

void HardwareControl2D::UpdateInputStat(int signal) {
    inputstat = signal != 0 ? 1 : 0;
    boardHub().policy.SignalReport(signal == 1);
}

void HardwareControl2D::triggerInput() {
    const BoardHub& hub = boardHub();
    hub.reports.ReportTriggerIn();
    hub.policy.TriggerEdge();
}
