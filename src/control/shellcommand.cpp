/*
 * Unpacks the wait status of std::system into an exit code or -1.
 */
#include "control/shellcommand.h"

#include <sys/wait.h>

#include <cstdlib>

int runShellCommand(const std::string& command) {
    const int status = std::system(command.c_str());
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
