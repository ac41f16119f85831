// Runs the settings hub's reboot and factory reset outside the daemon, for the black-box tests,
// as the text and web commands will: the hub's start-up, a power-on, then
//   hubprobe reboot   the reboot; prints its result
//   hubprobe reset    the factory reset; prints its result
//   hubprobe poweron  nothing more; prints 0
// On the board the reboot command is a stub that only leaves its call in the call log.
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "daemonhub.h"
#include "foundation/constants.h"
#include "foundation/logging.h"

int main(int argc, char** argv) {
    const char* command = argc > 1 ? argv[1] : "";
    const bool reset = strcmp(command, "reset") == 0;
    const bool powerOnOnly = strcmp(command, "poweron") == 0;
    if (!reset && !powerOnOnly && strcmp(command, "reboot") != 0) {
        fprintf(stderr, "usage: hubprobe reboot|reset|poweron\n");
        return 2;
    }
    InitLog(*GetLogCategory(), kLogConfPath);
    SystemControl& hub = startDaemonHub();
    hub.faces().standby.powerControlInterface(1);
    printf("%d\n", powerOnOnly ? 0
                   : reset     ? hub.faces().standby.resetDevice()
                               : hub.faces().standby.rebootDevice());
    fflush(stdout);
    // The hub's threads still run: end here, as the daemon does.
    _exit(0);
}
