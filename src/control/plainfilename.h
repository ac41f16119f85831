#pragma once

#include <string>

// True when the text names a file inside a folder and nothing else: not empty, not "." or
// "..", without '/' (and without a zero byte). Uploaded names and names found on a USB stick
// must pass before they are joined to their folder.
bool isPlainFileName(const std::string& name);
