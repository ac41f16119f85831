#pragma once

#include <initializer_list>
#include <string>

// How the program runs a command: through the shell (a child as every other, childprocess.h),
// the command text its own and every other text (a user name, a file name, an address) one
// single-quoted word that cannot change the command.

// The text as one single-quoted shell word: no character of it (quote, blank, ';', '$', '`',
// line end, ...) can end the word or start another command.
std::string shellQuote(const std::string& text);

// The command text followed by each argument as one quoted word.
std::string shellCommand(const std::string& command, std::initializer_list<std::string> arguments);

// Runs the command line and waits for it: its exit status, or -1 when it could not be started
// or did not end by itself.
int runShellCommand(const std::string& command);
int runShellCommand(const std::string& command, std::initializer_list<std::string> arguments);

// The same, keeping what the command writes to its standard output.
int runShellCommand(const std::string& command, std::string& output);
