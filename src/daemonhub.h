#pragma once

#include "control/changefeed.h"
#include "control/configpagehandle.h"
#include "control/systemcontrol.h"
#include "dante/dantehandle.h"
#include "hardware/boardfactoryhardware.h"
#include "hardware/boardhublinks.h"
#include "interfaces/daemonfrontends.h"
#include "interfaces/factory/factorylink.h"
#include "interfaces/text/apibroadcaster.h"
#include "interfaces/text/apicontrol.h"
#include "interfaces/text/textannouncements.h"
#include "interfaces/web/webannouncements.h"
#include "interfaces/web/webpushes.h"
#include "interfaces/web/wshandle.h"

// The hub as the board's parts reach it, made once for the process.
inline const BoardHub& daemonBoardHub() {
    SystemControl& hub = SystemControl::getInstance();
    static const BoardHub board{hub.faces(), hub, hub, hub};
    return board;
}

// The hub's links to the board and to the layers above it, as the daemon makes them; the board's
// parts linked to the hub.
inline HubLinks daemonHubLinks() {
    HubLinks links;
    linkBoardParts(links, daemonBoardHub());
    links.texts = &ApiBroadcaster::getInstance();
    const HubFaces faces = SystemControl::getInstance().faces();
    WSHandle::getInstance().connect(faces);
    static WebPushes webPushes(faces);
    links.web = &webPushes;
    links.frontEnds = &DaemonFrontEnds::getInstance();
    return links;
}

// What is given the hub, or its faces, before the hub starts: the factory tests (with the
// board's factory hardware) and the configuration page.
inline void connectHubUsers(SystemControl& hub) {
    static BoardFactoryHardware factory;
    FactoryLink::connect(&factory, hub.faces());
    ConfigPageHandle::getInstance().connect(hub);
}

// The network-audio module, which names itself after the hub's device face, handed to the hub.
inline void connectDanteModule(SystemControl& hub) {
    DanteHandle& dante = DanteHandle::getInstance();
    dante.connect(hub.faces().device);
    hub.connectDante(&dante);
}

// The hub connected to the board's layers and started: the daemon's start-up, and that of the
// programs that run a part of the daemon in a process of their own (test drivers, fuzz targets).
// The hub reaches the layers above it through the interfaces it owns; the module gets its
// power-up pulse once the hub has started, before any thread may power the unit on.
inline SystemControl& startDaemonHub() {
    SystemControl& hub = SystemControl::getInstance();
    hub.connect(daemonHubLinks());
    static TextAnnouncements texts(ApiBroadcaster::getInstance());
    ChangeFeed::settings().connect(&texts);
    static WebAnnouncements pages(hub.faces().network);
    ChangeFeed::settings().connect(&pages);
    connectHubUsers(hub);
    ApiControl::getInstance().connect(hub.faces());
    hub.init();
    connectDanteModule(hub);
    return hub;
}
