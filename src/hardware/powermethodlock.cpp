/*
 * The lock is the file's mere existence: nothing is written to it, creating it again changes
 * nothing, and failures are not reported.
 */
#include "hardware/powermethodlock.h"

#include <fcntl.h>
#include <unistd.h>

#include "hardware/constants.h"

namespace PowerMethodLock {

bool present() {
    return access(kPowerMethodLockFile, F_OK) == 0;
}

void create() {
    const int fd = open(kPowerMethodLockFile, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0)
        close(fd);
}

void remove() {
    unlink(kPowerMethodLockFile);
}

}  // namespace PowerMethodLock
