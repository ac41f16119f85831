#pragma once

#include <condition_variable>
#include <mutex>

#include "control/powerrequest.h"
#include "foundation/tinythread.h"

// The queue of power requests: any thread posts one and returns at once; the handler's own
// thread carries them out one at a time through the power manager.
//
// Placeholder until the power request path lands: the thread waits for a posting instead of
// polling, and a low-power standby powers the unit off without suspending it; the DSP-only
// request does nothing.
class PowerOnOffEventHandler : public TinyThread {
public:
    // Built, with its thread started, on first use.
    static PowerOnOffEventHandler& getInstance();

    // Posts the state as the pending request, in place of one not yet taken; never waits for
    // a transition.
    void sendEvent(int state);

protected:
    void run() override;

private:
    PowerOnOffEventHandler();

    // Guards the request slot and the count of postings; never held during a transition.
    std::mutex slotMutex;
    std::condition_variable posted;
    int mState = 0;
    int mPending = 0;
};
