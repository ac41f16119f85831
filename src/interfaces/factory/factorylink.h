#pragma once

#include "control/factoryhardware.h"
#include "control/hubfaces.h"

// What the factory tests (the serial port's frames and the network test server) drive: the
// hub's faces and, below the hub, the board's factory hardware. main hands both over before
// the first factory-test object is built; each takes the faces when it is built.
class FactoryLink {
public:
    static void connect(FactoryHardware* hardware, const HubFaces& faces);
    // Null until connected.
    static FactoryHardware* hardware();
    // Only once connected.
    static const HubFaces& faces();
};
