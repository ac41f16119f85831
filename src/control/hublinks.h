#pragma once

#include "control/ampswitches.h"
#include "control/audiochainmaker.h"
#include "control/dantemodule.h"
#include "control/frontends.h"
#include "control/inputstageswitches.h"
#include "control/panelleds.h"
#include "control/poweractions.h"
#include "control/powermanager.h"
#include "control/powerrequestqueue.h"
#include "control/textannouncer.h"
#include "control/webnotifier.h"

// What the hub reaches outside its layer, each through an interface it owns. main gives the hub
// the board's before init (SystemControl::connect); a unit test gives it fakes. The objects
// outlive the hub's use of them.
struct HubLinks {
    PowerManager* power = nullptr;
    PowerRequestQueue* powerRequests = nullptr;
    PowerActions* powerActions = nullptr;
    AmpSwitches* amp = nullptr;
    InputStageSwitches* inputStage = nullptr;
    PanelLeds* leds = nullptr;
    AudioChainMaker* audioChain = nullptr;
    // The network-audio module: without one nothing is sent there.
    DanteModule* dante = nullptr;
    // The text connections, the web pages, the text servers and the serial port: without one
    // nothing is sent there.
    TextAnnouncer* texts = nullptr;
    WebNotifier* web = nullptr;
    FrontEnds* frontEnds = nullptr;
};
