#pragma once

#include "control/factoryhardware.h"

// What the factory tests (the serial port's frames and the network test server) drive below
// the hub: main hands over the board's before they run.
class FactoryLink {
public:
    static void connect(FactoryHardware* hardware);
    // Null until connected.
    static FactoryHardware* hardware();
};
