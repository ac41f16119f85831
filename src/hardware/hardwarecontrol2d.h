#pragma once

#include "foundation/tinythread.h"

// Placeholder until the power manager lands: the main loop only waits on the key input
// device and drops its events.
class HardwareControl2D : public TinyThread {
public:
    static HardwareControl2D& getInstance();

    // Returns only when the key input device cannot be opened.
    void illusoryRun();

protected:
    void run() override {}

private:
    HardwareControl2D() = default;
};
