#pragma once

// Where power requests (control/powerrequest.h) wait for the power manager's thread. Any
// thread may post one.
class PowerRequestQueue {
public:
    virtual ~PowerRequestQueue() = default;

    // Posts the request and returns at once; a later request replaces one not yet taken.
    virtual void sendEvent(int state) = 0;
};
