// The power manager and its request queue outside the daemon, for the black-box tests of what
// the daemon cannot be asked for yet (the DSP-only request, the deep sleep, several requests
// posted at once): the hub's start-up as the daemon's, then one command a line on standard
// input, each answered by one line on standard output once it has run:
//   post N [N ...]   posts the requests one after the other, at once; "ok"
//   on, off          the hub's power-on and power-off on this thread; "ok"
//   deepsleep        the factory test's deep sleep, until the power-on after it; "ok"
//   state            the power state ("off", "on", "dsp only", ...)
//   loops            the daemon's threads: the LED thread, and the main loop on a thread of
//                    its own (the monitoring loop, the ducking process and the key input
//                    device's events); "ok"
//   protection       amplifier protection: "flags=N protected=0|1 latch=0|1"
//   temperature      the temperature the hub holds, in degrees
//   web              what reached the web page since the last "web" (a web user counts as
//                    logged in), one line: the messages' "value" texts joined by " | "
//   clearprotect     the factory test's clear of amplifier protection; "ok"
// It ends at the end of its input.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <cjson/cJSON.h>

#include "daemonhub.h"
#include "foundation/constants.h"
#include "foundation/logging.h"
#include "hardware/hardwarecontrol2d.h"
#include "hardware/leds/currentled.h"
#include "hardware/powerhandle.h"

namespace {

std::string webMessages() {
    std::string joined;
    for (const std::string& text : WSHandle::getInstance().TakeBroadcastMessages()) {
        cJSON* message = cJSON_Parse(text.c_str());
        const char* value = cJSON_GetStringValue(cJSON_GetObjectItem(message, "value"));
        if (value)
            joined += (joined.empty() ? "" : " | ") + std::string(value);
        cJSON_Delete(message);
    }
    return joined;
}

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
        hub.faces().standby.powerControlInterface(command == "on" ? 1 : 0);
    } else if (command == "deepsleep") {
        power.forceDeepSleep();
    } else if (command == "state") {
        return powerStateName(power.GetPowerState());
    } else if (command == "loops") {
        CurrentLed::getInstance().start();
        std::thread([&power] { power.illusoryRun(); }).detach();
    } else if (command == "protection") {
        return "flags=" + std::to_string(power.mErrorFlags.load()) +
               " protected=" + std::to_string(power.mAmpProtected.load()) +
               " latch=" + std::to_string(power.mProtectLatch.load());
    } else if (command == "temperature") {
        return std::to_string(hub.faces().device.GetReportedTemperature());
    } else if (command == "web") {
        return webMessages();
    } else if (command == "clearprotect") {
        power.ClearAmpProtect();
    } else {
        return "unknown command";
    }
    return "ok";
}

}  // namespace

int main() {
    // The answers keep standard output to themselves: what the program prints there (the DSP
    // layer's transfer errors, from any thread) goes to standard error, each line as it comes.
    FILE* answers = fdopen(dup(STDOUT_FILENO), "w");
    dup2(STDERR_FILENO, STDOUT_FILENO);
    setvbuf(stdout, nullptr, _IOLBF, 0);
    InitLog(*GetLogCategory(), kLogConfPath);
    SystemControl& hub = startDaemonHub();
    UserRecord user = hub.faces().accounts.GetUserRecord();
    user.status = 1;
    hub.faces().accounts.KeepUserRecord(user);
    HardwareControl2D::getInstance();
    char* line = nullptr;
    size_t size = 0;
    ssize_t length;
    while ((length = getline(&line, &size, stdin)) > 0) {
        const std::string command(line, line[length - 1] == '\n' ? length - 1 : length);
        fprintf(answers, "%s\n", run(hub, command).c_str());
        fflush(answers);
    }
    // The hub's threads still run: end here, as the daemon does.
    _exit(0);
}
