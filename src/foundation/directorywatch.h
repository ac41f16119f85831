#pragma once

#include <string>

#include "foundation/clock.h"
#include "foundation/uniquefd.h"

// The changes of one directory's entries, through inotify: an entry made, removed or moved in or
// out, written and closed, or its attributes changed. One that cannot be watched (logged) reads
// as changed at every wait, as when it was looked at on a timer.
class DirectoryWatch {
public:
    explicit DirectoryWatch(const std::string& path);

    // Waits at most `timeout` of the program's time for a change: whether one came since the
    // last wait.
    bool waitForChange(Clock::Duration timeout);

private:
    UniqueFd fd;
};
