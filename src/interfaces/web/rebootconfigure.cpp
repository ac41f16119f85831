/*
 * Publishes the notice before rebootDevice, since nothing after that call may run.
 */
#include "interfaces/web/rebootconfigure.h"

#include "control/changefeed.h"

int RebootConfigure::GetConfigure(cJSON*) {
    return 0;
}

int RebootConfigure::SetConfigure(cJSON*, cJSON*) {
    feed.publish(Notice{Notice::Kind::Rebooting});
    faces.standby.rebootDevice();
    return 0;
}
