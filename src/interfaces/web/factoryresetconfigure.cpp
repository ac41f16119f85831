#include "interfaces/web/factoryresetconfigure.h"

#include "control/changefeed.h"
#include "foundation/clock.h"

namespace {

// Lets the text clients read the notice before the device goes away.
constexpr int kNoticeMs = 1000;

}  // namespace

int FactoryResetConfigure::GetConfigure(cJSON*) {
    return 0;
}

int FactoryResetConfigure::SetConfigure(cJSON*, cJSON*) {
    feed.publish(Notice{Notice::Kind::FactoryResetting});
    Clock::sleepMs(kNoticeMs);
    faces.standby.resetDevice();
    return 0;
}
