#pragma once

#include "foundation/tinythread.h"

// The heartbeat: "1" into the watchdog FIFO once a second while a reader is there.
class VirWatchdog : public TinyThread {
public:
    static VirWatchdog& getInstanc();

protected:
    void run() override;

private:
    VirWatchdog() = default;
};
