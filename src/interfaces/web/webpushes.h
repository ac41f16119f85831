#pragma once

#include <string>

#include "control/hubfaces.h"
#include "control/webnotifier.h"

struct cJSON;

// The hub's pushes to the web pages (control/webnotifier.h), each rendered as the pages read it
// and broadcast through WSHandle. The settings groups and the firmware update's state are read
// through the faces when they are pushed.
class WebPushes : public WebNotifier {
public:
    explicit WebPushes(const HubFaces& faces) : faces_(faces) {}

    void showSettingsGroup(Concern concern) override;
    void showUpdateStatus() override;
    void showMessage(const std::string& text) override;
    void showPowerStatus(bool on, bool signalSense) override;
    void showTemperature(int degrees) override;

private:
    // The firmware update's state: "type" "usb_update", "status" and "error".
    void addUpdateStatus(cJSON* object);

    HubFaces faces_;
};
