#pragma once

#include <string>

#include <memory>
#include "../foundation/boardfiles.h"
#include "../foundation/logcapture.h"
#include "../foundation/settingsdb.h"
#include "hubparts.h"

#include "control/systemcontrol.h"
#include "dante/dantehandle.h"
#include "foundation/passwordhash.h"
#include "hardware/boardhubhardware.h"
#include "interfaces/daemonfrontends.h"
#include "interfaces/text/apibroadcaster.h"
#include "interfaces/web/wshandle.h"

// The hub connected to the board as the daemon's start-up connects it.
inline void connectBoard(SystemControl& hub) {
    hub.hardware = std::make_unique<BoardHubHardware>();
    hub.dante = &DanteHandle::getInstance();
    hub.texts = &ApiBroadcaster::getInstance();
    hub.web = &WSHandle::getInstance();
    hub.frontEnds = &DaemonFrontEnds::getInstance();
}

// The hub as the start-up leaves it on a new device (settings loaded, services untouched, no
// firmware update seen), connected to the board unless a test has connected it to its fakes.
// The tests of one program share the hub: each starts from this.
inline SystemControl& freshHub() {
    const LogCapture logging;  // sets up logging on first use
    settingsdb::fresh();
    SystemControl& hub = SystemControl::getInstance();
    if (!hub.hardware)
        connectBoard(hub);
    hub.LoadSettings();
    hub.withRecords([&hub] { hub.usbUpdate = UsbUpdateState{}; });
    hub.fsCheckProgress = 0;
    return hub;
}

// A SHA-512 crypt text of a password, made once per test binary.
inline const std::string& sampleHash() {
    static const std::string hash = hashPassword("sample password");
    return hash;
}

// A web user logged in, or none, as the hub holds it (a login's flag, never stored).
inline void setWebLogin(SystemControl& hub, bool on) {
    UserRecord user = hub.GetUserRecord();
    user.status = on ? 1 : 0;
    hub.KeepUserRecord(user);
}
