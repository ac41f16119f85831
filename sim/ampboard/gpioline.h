#pragma once

#include <string>

namespace ampboard {

// Whether a GPIO line the program drives is high: its sysfs value file (on the board, a plain
// file the program writes) starts with '1'. Read afresh at every call; a missing file is low,
// an empty one (a write under way) keeps the level last read.
bool gpioLineHigh(const std::string& valuePath);

}  // namespace ampboard
