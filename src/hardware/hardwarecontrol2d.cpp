#include "hardware/hardwarecontrol2d.h"

#include <fcntl.h>
#include <unistd.h>

#include "control/systemcontrol.h"
#include "foundation/logging.h"
#include "hardware/constants.h"

HardwareControl2D& HardwareControl2D::getInstance() {
    // Never destroyed: its thread runs until the process ends.
    static HardwareControl2D* instance = new HardwareControl2D();
    return *instance;
}

void HardwareControl2D::illusoryRun() {
    SystemControl::getInstance().StartDuckingProcess();
    const int fd = open(kKeyInputDevice, O_RDONLY);
    if (fd < 0) {
        LOG_ERROR("failed to open device: %s", kKeyInputDevice);
        return;
    }
    char event[16];
    for (;;) {
        if (read(fd, event, sizeof event) <= 0)
            sleep(1);
    }
}
