#pragma once

#include <string>

#include "control/notice.h"

// What the board reports to the hub, which keeps it and tells the web pages and the text
// connections (systemcontrol_notify.cpp, systemcontrol_devicestate.cpp, systemcontrol_links.cpp,
// systemcontrol_volume.cpp): the power state, the temperature, the VolC accessory and its knob,
// the amplifier mode, the trigger input and the input clipping. Called on the hardware's threads.
class BoardReports {
public:
    virtual ~BoardReports() = default;

    // The web pages are shown again the current state of the settings group that shows the
    // concern, or a message for the user, while a web user is logged in.
    virtual void notifyWebGroup(Concern concern) = 0;
    virtual void notifyWebMessage(const std::string& text) = 0;
    // The power state and the temperature reach the web clients whoever is logged in; 0.
    virtual int NotifyPowerStatus(int on) = 0;
    virtual int NotifyTemperature() = 0;
    virtual void SetReportedTemperature(int degrees) = 0;
    // The line to every text connection while broadcast mode is on.
    virtual void Announce(const std::string& line) = 0;
    virtual void SetVolcConnected(bool connected) = 0;
    // The VolC knob's volume step, as the amplifier volume step: announced on the text
    // connections, never stored. 0.
    virtual int SetSystemVolumeByVolc(int step) = 0;
    virtual void RestoreSystemVolumeAfterVolcRemoval() = 0;
    // The amplifier mode's text ("100V", "70V", "8 Ohm", "4 Ohm"), and the mode switches'
    // code, for the factory test.
    virtual void SetAmpMode(const std::string& mode) = 0;
    virtual void ReportSwitchMode(int code) = 0;
    // The trigger input changed, for the factory test.
    virtual void ReportTriggerIn() = 0;
};
