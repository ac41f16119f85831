#pragma once

#include <memory>

#include "control/systemcontrol.h"
#include "dante/dantehandle.h"
#include "hardware/boardfactoryhardware.h"
#include "hardware/boardhubhardware.h"
#include "interfaces/daemonfrontends.h"
#include "interfaces/text/apibroadcaster.h"
#include "interfaces/web/wshandle.h"

// The hub connected to the board's layers and started: the daemon's start-up, and that of the
// programs that run a part of the daemon in a process of their own (test drivers, fuzz targets).
// The hub reaches the layers above it through the interfaces it owns; the module gets its
// power-up pulse once the hub has started, before any thread may power the unit on.
inline SystemControl& startDaemonHub() {
    SystemControl& hub = SystemControl::getInstance();
    hub.hardware = std::make_unique<BoardHubHardware>();
    hub.texts = &ApiBroadcaster::getInstance();
    hub.web = &WSHandle::getInstance();
    hub.frontEnds = &DaemonFrontEnds::getInstance();
    static BoardFactoryHardware factory;
    hub.factory = &factory;
    hub.init();
    hub.dante = &DanteHandle::getInstance();
    return hub;
}
