/*
 * Joins hub and board in both directions: first the hub's links are pointed at the board adapters,
 * then the power manager and the LEDs are given the hub.
 */
#include "hardware/boardhublinks.h"

#include "hardware/boardampswitches.h"
#include "hardware/boardaudiochain.h"
#include "hardware/boardinputstageswitches.h"
#include "hardware/boardpanelleds.h"
#include "hardware/boardpoweractions.h"
#include "hardware/boardpowermanager.h"
#include "hardware/boardpowerrequestqueue.h"
#include "hardware/hardwarecontrol2d.h"
#include "hardware/leds/currentled.h"

void linkBoardParts(HubLinks& links, const BoardHub& hub) {
    // Static, because the links keep plain addresses that must outlive this call; a second call
    // would store the same addresses again.
    static BoardPowerManager power;
    static BoardPowerRequestQueue powerRequests;
    static BoardPowerActions powerActions;
    static BoardAmpSwitches amp;
    static BoardInputStageSwitches inputStage;
    static BoardPanelLeds leds;
    static BoardAudioChain audioChain;
    links.power = &power;
    links.powerRequests = &powerRequests;
    links.powerActions = &powerActions;
    links.amp = &amp;
    links.inputStage = &inputStage;
    links.leds = &leds;
    links.audioChain = &audioChain;
    HardwareControl2D::connect(hub);
    // The LEDs get only the device face, not the whole hub.
    CurrentLed::connect(hub.faces.device);
}
