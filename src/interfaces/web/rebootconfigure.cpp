#include "interfaces/web/rebootconfigure.h"

#include "control/systemcontrol.h"
#include "interfaces/text/apibroadcaster.h"

int RebootConfigure::GetConfigure(cJSON*) {
    return 0;
}

int RebootConfigure::SetConfigure(cJSON*, cJSON*) {
    broadcaster->broadcast("Reboot\r\n");
    SystemControl::getInstance().rebootDevice();
    return 0;
}
