#include "foundation/childprocess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

#include "foundation/logging.h"

extern char** environ;

namespace {

// What the child does before it runs the program, in order: its standard descriptors as stdio
// says, then every other descriptor closed. A descriptor that already is the standard one is
// duplicated onto itself, which keeps it open across exec.
int describeChild(posix_spawn_file_actions_t& actions, posix_spawnattr_t& attributes,
                  const ChildStdio& stdio) {
    if (stdio.terminal >= 0) {
        // Opened by its name in a session of its own, the terminal becomes the child's
        // controlling terminal, as a login's is.
        char path[PATH_MAX];
        const std::string link = "/proc/self/fd/" + std::to_string(stdio.terminal);
        const ssize_t length = readlink(link.c_str(), path, sizeof path - 1);
        if (length < 0)
            return errno;
        path[length] = '\0';
        if (int error = posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID))
            return error;
        if (int error = posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, path, O_RDWR, 0))
            return error;
        for (const int standard : {STDOUT_FILENO, STDERR_FILENO}) {
            if (int error = posix_spawn_file_actions_adddup2(&actions, STDIN_FILENO, standard))
                return error;
        }
    } else {
        const int wanted[] = {stdio.input, stdio.output, stdio.error};
        for (const int standard : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
            if (wanted[standard] < 0)
                continue;
            if (int error = posix_spawn_file_actions_adddup2(&actions, wanted[standard], standard))
                return error;
        }
    }
    return posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
}

}  // namespace

// The child shares the program's memory until it runs the program (no copy of the memory map
// is made): the cost of a start does not grow with the program's size or its threads.
pid_t startChild(const std::vector<std::string>& argv, const ChildStdio& stdio) {
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    pid_t child = -1;
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    int error = posix_spawn_file_actions_init(&actions);
    if (error == 0) {
        error = posix_spawnattr_init(&attributes);
        if (error == 0) {
            error = describeChild(actions, attributes, stdio);
            if (error == 0)
                error = posix_spawnp(&child, args[0], &actions, &attributes, args.data(), environ);
            posix_spawnattr_destroy(&attributes);
        }
        posix_spawn_file_actions_destroy(&actions);
    }
    if (error != 0) {
        LOG_ERROR("cannot start %s: %s", args[0], strerror(error));
        return -1;
    }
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
