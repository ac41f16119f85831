#include "hardware/powerhandle.h"

#include "foundation/logging.h"
#include "hardware/hardwarecontrol2d.h"

PowerOnOffEventHandler& PowerOnOffEventHandler::getInstance() {
    // Never destroyed: its thread runs until the process ends.
    static PowerOnOffEventHandler* instance = new PowerOnOffEventHandler();
    return *instance;
}

PowerOnOffEventHandler::PowerOnOffEventHandler() {
    start();
}

void PowerOnOffEventHandler::sendEvent(int state) {
    LOG_INFO("sendEvent poweron: %d", state);
    {
        std::lock_guard<std::mutex> lock(slotMutex);
        mState = state;
        ++mPending;
    }
    posted.notify_one();
}

void PowerOnOffEventHandler::run() {
    HardwareControl2D& power = HardwareControl2D::getInstance();
    for (;;) {
        int state = 0;
        {
            std::unique_lock<std::mutex> lock(slotMutex);
            posted.wait(lock, [this] { return mPending > 0; });
            --mPending;
            state = mState;
        }
        switch (state) {
            case PowerRequest::kNetworkStandby:
            case PowerRequest::kLowPowerStandby:
                power.device_poweroff();
                break;
            case PowerRequest::kPowerOn:
                power.device_poweron();
                break;
            default:
                break;
        }
    }
}
