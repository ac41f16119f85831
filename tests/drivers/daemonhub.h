#pragma once

#include <memory>

#include "control/systemcontrol.h"
#include "dante/dantehandle.h"
#include "hardware/boardhubhardware.h"
#include "interfaces/daemonfrontends.h"
#include "interfaces/text/apibroadcaster.h"
#include "interfaces/web/wshandle.h"

// The hub connected to the board's layers and started as the daemon's start-up does, for the
// programs that run a part of the daemon in a process of their own.
inline SystemControl& startDaemonHub() {
    SystemControl& hub = SystemControl::getInstance();
    hub.hardware = std::make_unique<BoardHubHardware>();
    hub.texts = &ApiBroadcaster::getInstance();
    hub.web = &WSHandle::getInstance();
    hub.frontEnds = &DaemonFrontEnds::getInstance();
    hub.init();
    hub.dante = &DanteHandle::getInstance();
    return hub;
}
