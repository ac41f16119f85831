#include "control/systemcontrol.h"

#include <sys/time.h>

#include "control/duckingprocess.h"
#include "control/hubhardware.h"
#include "hardware/audio/inputhandle_2d.h"
#include "hardware/audio/outputhandle_2d.h"
#include "interfaces/text/apibroadcaster.h"

SystemControl& SystemControl::getInstance() {
    // Never destroyed: detached threads use the hub until the process ends.
    static SystemControl* instance = new SystemControl();
    return *instance;
}

SystemControl::SystemControl()
    : broadcaster(std::make_unique<ApiBroadcaster>()),
      hardware(std::make_unique<BoardHubHardware>()) {}

SystemControl::~SystemControl() = default;

uint32_t SystemControl::NowMs() {
    struct timeval now {};
    gettimeofday(&now, nullptr);
    return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000u +
                                 static_cast<uint64_t>(now.tv_usec) / 1000u);
}

uint32_t SystemControl::ElapsedMs(uint32_t start) {
    return NowMs() - start;
}

OutputHandle_2D* SystemControl::readyDsp() {
    return dspReady ? outputHandle.get() : nullptr;
}
