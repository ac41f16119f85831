#pragma once

#include <memory>

#include "control/systemcontrol.h"
#include "dante/dantehandle.h"
#include "foundation/constants.h"
#include "foundation/logging.h"
#include "hardware/boardhubhardware.h"
#include "interfaces/daemonfrontends.h"
#include "interfaces/text/apibroadcaster.h"
#include "interfaces/web/wshandle.h"

// The hub as the daemon's start-up connects and starts it, for the test drivers that run a part
// of the daemon on the board.
inline SystemControl& startDaemonHub() {
    InitLog(*GetLogCategory(), kLogConfPath);
    SystemControl& hub = SystemControl::getInstance();
    hub.hardware = std::make_unique<BoardHubHardware>();
    hub.texts = &ApiBroadcaster::getInstance();
    hub.web = &WSHandle::getInstance();
    hub.frontEnds = &DaemonFrontEnds::getInstance();
    hub.init();
    hub.dante = &DanteHandle::getInstance();
    return hub;
}
