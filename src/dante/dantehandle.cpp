#include "dante/dantehandle.h"

#include <unistd.h>

DanteHandle& DanteHandle::getInstance() {
    // Never destroyed: its thread runs until the process ends.
    static DanteHandle* instance = new DanteHandle();
    return *instance;
}

void DanteHandle::run() {
    for (;;)
        pause();
}
