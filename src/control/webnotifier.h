#pragma once

#include <string>

#include "control/notice.h"

// The web pages as the hub notifies them: what to show, which the web port renders as the pages
// read it. The board's is WebPushes (src/interfaces/web), which main gives the hub before init.
// Any thread may call it. Each push reaches every web page that has logged in (or shown a valid
// token); it is dropped when none has.
class WebNotifier {
public:
    virtual ~WebNotifier() = default;

    // The current state of the settings group that shows the concern.
    virtual void showSettingsGroup(Concern concern) = 0;
    // The firmware update's state.
    virtual void showUpdateStatus() = 0;
    // A message for the user.
    virtual void showMessage(const std::string& text) = 0;
    // The power state; when off, whether the audio signal detection was on.
    virtual void showPowerStatus(bool on, bool signalSense) = 0;
    virtual void showTemperature(int degrees) = 0;
};
