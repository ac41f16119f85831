#include "foundation/childprocess.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <cerrno>
#include <cstring>

#include "foundation/logging.h"

namespace {

constexpr int kCannotRun = 127;

// Between fork and exec the child calls only what is safe in a copy of a threaded process:
// system calls, no allocation, no lock.

// The descriptor becomes the standard one and stays open across exec.
bool becomeStandard(int fd, int standard) {
    if (fd < 0)
        return true;
    if (fd == standard)
        return fcntl(fd, F_SETFD, 0) == 0;
    return dup2(fd, standard) == standard;
}

// Every descriptor above standard error: at once where the kernel can (Linux 5.9), otherwise
// each number below the descriptor limit.
void closeAboveStandard(long limit) {
    if (close_range(STDERR_FILENO + 1, ~0U, 0) == 0)
        return;
    for (long fd = STDERR_FILENO + 1; fd < limit; ++fd)
        close(static_cast<int>(fd));
}

}  // namespace

pid_t startChild(const std::vector<std::string>& argv, const ChildStdio& stdio) {
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    const long limit = sysconf(_SC_OPEN_MAX);

    const pid_t child = fork();
    if (child == 0) {
        const bool ready = stdio.terminal >= 0 ? login_tty(stdio.terminal) == 0
                                               : becomeStandard(stdio.input, STDIN_FILENO) &&
                                                     becomeStandard(stdio.output, STDOUT_FILENO) &&
                                                     becomeStandard(stdio.error, STDERR_FILENO);
        if (ready) {
            closeAboveStandard(limit);
            execvp(args[0], args.data());
        }
        _exit(kCannotRun);
    }
    if (child < 0)
        LOG_ERROR("cannot start %s: %s", args[0], strerror(errno));
    return child;
}

int waitChild(pid_t child) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
