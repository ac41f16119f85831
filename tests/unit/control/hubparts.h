#pragma once

#include "control/systemcontrol.h"

// The hub's network part, for the one state that neither the database nor a public path makes:
// a DHCP setting neither "on" nor "off". The setting is held in memory only, and its setter,
// the start-up and the interface's read each leave one of the two.
struct HubParts {
    static NetworkSettings& network(SystemControl& hub) { return hub.networkSettings; }
};
