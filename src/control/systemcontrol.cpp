#include "control/systemcontrol.h"

#include "control/duckingprocess.h"

SystemControl& SystemControl::getInstance() {
    // Never destroyed: detached threads use the hub until the process ends.
    static SystemControl* instance = new SystemControl();
    return *instance;
}

SystemControl::SystemControl() = default;

SystemControl::~SystemControl() = default;

OutputHandle* SystemControl::readyDsp() {
    return dspReady ? outputHandle.get() : nullptr;
}
