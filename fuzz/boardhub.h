#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "control/systemcontrol.h"
#include "foundation/sqlite3base.h"

// The hub of a fuzz target, its settings loaded from a new database in memory. Only inside a
// simulated board (sim/board -- ...): what the hub does acts on the machine it runs on.
inline SystemControl& boardHub() {
    if (access("/.simulated-board", F_OK) != 0) {
        fprintf(stderr, "refusing to run outside the simulated board (sim/board -- ...)\n");
        exit(1);
    }
    Sqlite3Base::GetInstance().openDatabase(":memory:");
    SystemControl& hub = SystemControl::getInstance();
    hub.LoadSettings();
    return hub;
}
