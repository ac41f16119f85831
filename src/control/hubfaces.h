#pragma once

#include "control/accountscontrol.h"
#include "control/devicecontrol.h"
#include "control/duckingcontrol.h"
#include "control/inputscontrol.h"
#include "control/mixercontrol.h"
#include "control/networkcontrol.h"
#include "control/outputscontrol.h"
#include "control/standbycontrol.h"

// The hub as the ports see it, one face by concern: what main hands to each port when it wires
// the program. A handler takes the faces it needs from the bundle; each outlives the ports.
struct HubFaces {
    InputsControl& inputs;
    OutputsControl& outputs;
    MixerControl& mixer;
    DuckingControl& ducking;
    StandbyControl& standby;
    AccountsControl& accounts;
    NetworkControl& network;
    DeviceControl& device;
};
