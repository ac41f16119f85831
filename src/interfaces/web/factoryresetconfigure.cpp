#include "interfaces/web/factoryresetconfigure.h"

#include "control/systemcontrol.h"
#include "foundation/clock.h"
#include "interfaces/text/apibroadcaster.h"

namespace {

// Lets the text clients read the notice before the device goes away.
constexpr int kNoticeMs = 1000;

}  // namespace

int FactoryResetConfigure::GetConfigure(cJSON*) {
    return 0;
}

int FactoryResetConfigure::SetConfigure(cJSON*, cJSON*) {
    broadcaster->broadcast("Mreset\r\n");
    Clock::sleepMs(kNoticeMs);
    SystemControl::getInstance().resetDevice();
    return 0;
}
