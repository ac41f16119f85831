#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// The one way the program starts another program. The child holds its standard input, output
// and error and no other descriptor of the program's: neither one a library opened without
// close-on-exec nor one that another thread is opening at that very moment.

// The child's standard input, output and error: the program's own where -1. A terminal, when
// given, stands for all three and becomes the child's controlling terminal.
struct ChildStdio {
    int input = -1;
    int output = -1;
    int error = -1;
    int terminal = -1;
};

// Starts the program argv[0] (looked up on PATH when it names no directory) with the arguments
// argv: its process id, or -1 when it could not be started or run (said in the log).
pid_t startChild(const std::vector<std::string>& argv, const ChildStdio& stdio = {});

// Waits for the child to end: its exit status, or -1 when it did not end by itself.
int waitChild(pid_t child);
