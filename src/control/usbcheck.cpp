#include "control/usbcheck.h"

#include <unistd.h>

UsbCheck& UsbCheck::getInstance() {
    // Never destroyed: its thread runs until the process ends.
    static UsbCheck* instance = new UsbCheck();
    return *instance;
}

void UsbCheck::run() {
    for (;;)
        pause();
}
