#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "control/powerrequest.h"
#include "foundation/tinythread.h"
#include "hardware/powertransitions.h"

// The queue of power requests: any thread posts one and returns at once; the handler's own
// thread carries them out one at a time through the power manager.
//
// The queue is one slot and a count: a post replaces the value not yet taken and adds one to
// the count, and each count carries out the value in the slot when it is taken. The thread
// sleeps while nothing is posted; a post wakes it, and it takes the slot 100 ms (the program's
// clock) later, so that posts that close together are taken together (the last value once for
// each); posts made while a transition runs are taken at once after it.
//
// Locks: the slot's own (never held by a transition), and the request lock, which the thread
// holds around each transition (request lock, then the power manager's power lock). The
// low-power standby is called without it, and the DSP-only request releases it once the DSP is
// up: no lock is held while the unit sleeps or the watch listens.
class PowerOnOffEventHandler : public TinyThread {
public:
    // Built, with its thread started, on first use.
    static PowerOnOffEventHandler& getInstance();
    // A queue of its own with its thread started (a test's); it lives until the process ends.
    PowerOnOffEventHandler();

    // The power manager that carries out the requests: none is taken until one is bound.
    void bind(PowerTransitions* control);
    // Posts the request (logged "sendEvent poweron: %d"); never waits.
    void sendEvent(int state);
    // Whether a posted request waits to be taken.
    bool HasPending();

protected:
    void run() override;

private:
    // The value in the slot, when a post is pending (the count goes down by one).
    bool take(int& state);
    void carryOut(int state);

    std::atomic<PowerTransitions*> mControl{nullptr};
    // The request lock: held by the thread around each transition.
    std::mutex mMutex;
    // Guards the slot and the count.
    std::mutex slotMutex;
    std::condition_variable posted;
    int mState = 0;
    int mPending = 0;
};

// A power request posted to the handler.
inline void postPowerRequest(int state) {
    PowerOnOffEventHandler::getInstance().sendEvent(state);
}
