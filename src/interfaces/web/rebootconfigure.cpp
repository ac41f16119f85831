#include "interfaces/web/rebootconfigure.h"

#include "control/changefeed.h"
#include "control/systemcontrol.h"

int RebootConfigure::GetConfigure(cJSON*) {
    return 0;
}

int RebootConfigure::SetConfigure(cJSON*, cJSON*) {
    feed.publish(Notice{Notice::Kind::Rebooting});
    SystemControl::getInstance().rebootDevice();
    return 0;
}
