/*
 * Hands the state to the PowerOnOffEventHandler singleton and returns no result.
 */
#include "hardware/boardpowerrequestqueue.h"

#include "hardware/powerhandle.h"

void BoardPowerRequestQueue::sendEvent(int state) {
    PowerOnOffEventHandler::getInstance().sendEvent(state);
}
