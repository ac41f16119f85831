/*
 * Passes posted power requests from the callers' threads to one worker, which maps each to a
 * PowerTransitions call. sendEvent fills the slot and raises the count, run waits for both a post
 * and a bound manager, and take hands over one count at a time.
 */
#include "hardware/powerhandle.h"

#include "foundation/clock.h"
#include "foundation/logging.h"

namespace {

// How long after a post into an idle queue the slot is taken.
constexpr int kPollMs = 100;

}  // namespace

PowerOnOffEventHandler& PowerOnOffEventHandler::getInstance() {
    // Never destroyed: its thread runs until the process ends.
    static PowerOnOffEventHandler* instance = new PowerOnOffEventHandler();
    return *instance;
}

PowerOnOffEventHandler::PowerOnOffEventHandler() {
    start();
}

void PowerOnOffEventHandler::bind(PowerTransitions* control) {
    {
        std::lock_guard<std::mutex> lock(slotMutex);
        // Stored under the slot lock although it is atomic: otherwise the store and its notify
        // could fall between the waiting thread's check and its sleep, and be missed.
        mControl = control;
    }
    posted.notify_one();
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

bool PowerOnOffEventHandler::HasPending() {
    std::lock_guard<std::mutex> lock(slotMutex);
    return mPending > 0;
}

bool PowerOnOffEventHandler::take(int& state) {
    std::lock_guard<std::mutex> lock(slotMutex);
    if (mPending <= 0)
        return false;
    // The slot keeps its value: after posts of two different states before a take, both takes
    // return the second.
    --mPending;
    state = mState;
    return true;
}

void PowerOnOffEventHandler::run() {
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(slotMutex);
            posted.wait(lock, [this] { return mPending > 0 && mControl.load() != nullptr; });
        }
        // The lock is already released here, so posting is not blocked during the pause.
        Clock::sleepMs(kPollMs);
        int state = 0;
        while (take(state))
            carryOut(state);
    }
}

void PowerOnOffEventHandler::carryOut(int state) {
    PowerTransitions& control = *mControl.load();
    std::unique_lock<std::mutex> requestLock(mMutex);
    switch (state) {
        case PowerRequest::kNetworkStandby:
            LOG_DEBUG("velmor power off unit");
            control.device_poweroff();
            break;
        case PowerRequest::kPowerOn:
            LOG_DEBUG("velmor power on unit");
            control.device_poweron();
            break;
        case PowerRequest::kLowPowerStandby:
            LOG_DEBUG("velmor deep sleep unit");
            requestLock.unlock();
            control.device_powersleep();
            break;
        case PowerRequest::kDspOnly:
            LOG_DEBUG("velmor only power dsp unit");
            // The lock goes by reference so that the callee can release it; its destructor unlocks
            // only if it is still held.
            control.onlyPowerOnDSP(requestLock);
            break;
        default:
            break;
    }
}
