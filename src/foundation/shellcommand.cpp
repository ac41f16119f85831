#include "foundation/shellcommand.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "foundation/childprocess.h"
#include "foundation/uniquefd.h"

namespace {

// The shell, with the command line to run.
std::vector<std::string> shellArguments(const std::string& command) {
    return {"/bin/sh", "-c", command};
}

}  // namespace

std::string shellQuote(const std::string& text) {
    std::string word = "'";
    for (const char c : text) {
        // A command line is a C string: a NUL byte would end it inside the quotes.
        if (c == '\0')
            break;
        // A quote cannot appear inside single quotes: close, add it escaped, reopen.
        if (c == '\'')
            word += "'\\''";
        else
            word += c;
    }
    word += '\'';
    return word;
}

std::string shellCommand(const std::string& command, std::initializer_list<std::string> arguments) {
    std::string line = command;
    for (const std::string& argument : arguments)
        line += " " + shellQuote(argument);
    return line;
}

int runShellCommand(const std::string& command) {
    const pid_t child = startChild(shellArguments(command));
    return child < 0 ? -1 : waitChild(child);
}

int runShellCommand(const std::string& command, std::initializer_list<std::string> arguments) {
    return runShellCommand(shellCommand(command, arguments));
}

int runShellCommand(const std::string& command, std::string& output) {
    output.clear();
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return -1;
    const UniqueFd reading(ends[0]);
    pid_t child = -1;
    {
        // Closed here once the child has its copy: the output ends when the child's does.
        const UniqueFd writing(ends[1]);
        ChildStdio stdio;
        stdio.output = writing.get();
        child = startChild(shellArguments(command), stdio);
    }
    if (child < 0)
        return -1;
    char buffer[4096];
    for (;;) {
        const ssize_t count = read(reading.get(), buffer, sizeof buffer);
        if (count > 0)
            output.append(buffer, static_cast<size_t>(count));
        else if (count == 0 || errno != EINTR)
            break;
    }
    return waitChild(child);
}
