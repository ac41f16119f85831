#pragma once

#include <initializer_list>
#include <optional>

#include "foundation/clock.h"
#include "foundation/uniquefd.h"

// Waits for the changes of some directories' entries, through inotify: an entry made, removed or
// moved in or out, written and closed, or its attributes changed. When they cannot all be
// watched (logged), every wait ends after `fallback` at most, as when the directories were looked
// at on a timer.
class DirectoryWatch {
public:
    DirectoryWatch(std::initializer_list<const char*> paths, Clock::Duration fallback);

    // Until a change since the last wait, at most `timeout` of the program's time when one is
    // given.
    void waitForChange(std::optional<Clock::Duration> timeout);

private:
    UniqueFd fd;
    Clock::Duration fallback;
};
