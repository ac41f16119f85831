#pragma once

#include <string>

// Runs the command line through the shell and waits for it: its exit status, or -1 when it
// could not be started or did not end by itself.
int runShellCommand(const std::string& command);
