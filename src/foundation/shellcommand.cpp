#include "foundation/shellcommand.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

int exitStatus(int status) {
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
    return exitStatus(std::system(command.c_str()));
}

int runShellCommand(const std::string& command, std::initializer_list<std::string> arguments) {
    return runShellCommand(shellCommand(command, arguments));
}

int runShellCommand(const std::string& command, std::string& output) {
    output.clear();
    FILE* pipe = popen(command.c_str(), "re");
    if (!pipe)
        return -1;
    char buffer[4096];
    size_t count = 0;
    while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, count);
    return exitStatus(pclose(pipe));
}
