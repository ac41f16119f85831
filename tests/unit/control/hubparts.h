#pragma once

#include "control/systemcontrol.h"

// The hub's parts, for a state that no setter makes.
struct HubParts {
    static NetworkSettings& network(SystemControl& hub) { return hub.networkSettings; }
    static AccountSettings& accounts(SystemControl& hub) { return hub.accounts; }
};
