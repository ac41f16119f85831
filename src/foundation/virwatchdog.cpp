#include "foundation/virwatchdog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "foundation/clock.h"
#include "foundation/constants.h"

VirWatchdog& VirWatchdog::getInstanc() {
    // Never destroyed: its thread runs until the process ends.
    static VirWatchdog* instance = new VirWatchdog();
    return *instance;
}

void VirWatchdog::run() {
    if (access(kWatchdogFifo, F_OK) != 0) {
        // mkfifo applies the umask, and the reader outside the program needs the full mode:
        // the FIFO appears under its name only once it has that mode.
        const std::string fresh = std::string(kWatchdogFifo) + ".new";
        unlink(fresh.c_str());
        if (mkfifo(fresh.c_str(), 0666) == 0 &&
            (chmod(fresh.c_str(), 0666) != 0 || rename(fresh.c_str(), kWatchdogFifo) != 0))
            unlink(fresh.c_str());
    }
    // Without a reader a FIFO cannot be opened for writing without blocking: no heartbeat,
    // and no retry.
    const int fd = open(kWatchdogFifo, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        for (;;)
            pause();
    }
    // A write that fails (the reader has gone) ends the heartbeat; SIGPIPE is ignored.
    while (write(fd, "1", 1) == 1)
        Clock::sleepFor(std::chrono::seconds(1));
    close(fd);
}
