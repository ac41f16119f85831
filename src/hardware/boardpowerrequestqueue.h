#pragma once

#include "control/powerrequestqueue.h"

// The hub's power requests on the board: the power request queue's thread carries them out.
class BoardPowerRequestQueue : public PowerRequestQueue {
public:
    void sendEvent(int state) override;
};
