// The power manager and its request queue outside the daemon, for the black-box tests of what
// the daemon cannot be asked for yet (the DSP-only request, the deep sleep, several requests
// posted at once): the hub's start-up as the daemon's, then one command a line on standard
// input, each answered by one line on standard output once it has run:
//   post N [N ...]   posts the requests one after the other, at once; "ok"
//   on, off          the hub's power-on and power-off on this thread; "ok"
//   deepsleep        the factory test's deep sleep, until the power-on after it; "ok"
//   state            the power state ("off", "on", "dsp only", ...)
// It ends at the end of its input.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "daemonhub.h"
#include "foundation/constants.h"
#include "foundation/logging.h"
#include "hardware/hardwarecontrol2d.h"
#include "hardware/powerhandle.h"

namespace {

std::string run(SystemControl& hub, const std::string& line) {
    const std::string command = line.substr(0, line.find(' '));
    HardwareControl2D& power = HardwareControl2D::getInstance();
    if (command == "post") {
        const char* at = line.c_str() + command.size();
        char* end = nullptr;
        for (long state = strtol(at, &end, 10); end != at; state = strtol(at, &end, 10)) {
            PowerOnOffEventHandler::getInstance().sendEvent(static_cast<int>(state));
            at = end;
        }
    } else if (command == "on" || command == "off") {
        hub.powerControlInterface(command == "on" ? 1 : 0);
    } else if (command == "deepsleep") {
        power.forceDeepSleep();
    } else if (command == "state") {
        return powerStateName(power.GetPowerState());
    } else {
        return "unknown command";
    }
    return "ok";
}

}  // namespace

int main() {
    InitLog(*GetLogCategory(), kLogConfPath);
    SystemControl& hub = startDaemonHub();
    HardwareControl2D::getInstance();
    char* line = nullptr;
    size_t size = 0;
    ssize_t length;
    while ((length = getline(&line, &size, stdin)) > 0) {
        const std::string command(line, line[length - 1] == '\n' ? length - 1 : length);
        printf("%s\n", run(hub, command).c_str());
        fflush(stdout);
    }
    // The hub's threads still run: end here, as the daemon does.
    _exit(0);
}
