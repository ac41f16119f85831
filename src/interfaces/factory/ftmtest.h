#pragma once

#include "foundation/tinythread.h"

// Placeholder that starts and idles until the serial control port lands (issue 6).
class FTMtest : public TinyThread {
public:
    static FTMtest& getInstance();

protected:
    void run() override;

private:
    FTMtest() = default;
};
