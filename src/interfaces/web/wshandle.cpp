#include "interfaces/web/wshandle.h"

#include <unistd.h>

WSHandle& WSHandle::getInstance() {
    // Never destroyed: its thread runs until the process ends.
    static WSHandle* instance = new WSHandle();
    return *instance;
}

void WSHandle::run() {
    for (;;)
        pause();
}
