#pragma once

#include "control/systemcontrol.h"

// The hub's parts, for the states that neither the database nor a public path makes or shows.
struct HubParts {
    // A DHCP setting neither "on" nor "off". The setting is held in memory only, and its setter,
    // the start-up and the interface's read each leave one of the two.
    static NetworkSettings& network(SystemControl& hub) { return hub.networkSettings; }
    // The output groups' record, held in memory only: the volume step and the power-on change it,
    // no port reads it.
    static OutputSettings& outputs(SystemControl& hub) { return hub.outputSettings; }
};
