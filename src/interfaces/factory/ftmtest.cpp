#include "interfaces/factory/ftmtest.h"

#include <unistd.h>

FTMtest& FTMtest::getInstance() {
    // Never destroyed: its thread runs until the process ends.
    static FTMtest* instance = new FTMtest();
    return *instance;
}

void FTMtest::run() {
    for (;;)
        pause();
}
