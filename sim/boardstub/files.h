#pragma once

#include <optional>
#include <string>
#include <vector>

// The file, process and text helpers the stub's commands share. A call that fails says so on
// standard error, naming the path, as the board's tools do.

// The file's bytes, or nothing when it cannot be read (errno says why).
std::optional<std::string> readText(const std::string& path);
// Appends the bytes in one write, creating the file when it is missing.
bool appendText(const std::string& path, const std::string& text);
// Writes the file anew, creating it when it is missing.
bool writeText(const std::string& path, const std::string& text);
// Replaces the file with the bytes in one step, keeping the file's mode.
bool replaceText(const std::string& path, const std::string& text);
// The lines of the text, without their line ends.
std::vector<std::string> splitLines(const std::string& text);
// Runs the program with the standard descriptors only: its exit status, or minus the number
// of the signal that ended it.
int runProgram(const std::vector<std::string>& argv);
// The text is one or more ASCII digits.
bool isDigits(const std::string& text);
// The part of the path before its last slash, as Python's os.path.dirname gives it.
std::string directoryOf(const std::string& path);
// The part after its last slash.
std::string baseName(const std::string& path);
