#pragma once

#include <string>

namespace ampboard {

// Whether a GPIO line the program drives is high: its sysfs value file (on the board, a plain
// file the program writes) starts with '1'. Read afresh at every call; a missing file is low.
bool gpioLineHigh(const std::string& valuePath);

}  // namespace ampboard
