#pragma once

#include <string>

#include "../foundation/boardfiles.h"
#include "../foundation/logcapture.h"
#include "../foundation/settingsdb.h"
#include "control/systemcontrol.h"
#include "foundation/passwordhash.h"

// The hub as the start-up leaves it on a new device (settings loaded, services untouched).
inline SystemControl& freshHub() {
    const LogCapture logging;  // sets up logging on first use
    settingsdb::fresh();
    SystemControl& hub = SystemControl::getInstance();
    hub.LoadSettings();
    return hub;
}

// A SHA-512 crypt text of a password, made once per test binary.
inline const std::string& sampleHash() {
    static const std::string hash = hashPassword("sample password");
    return hash;
}
