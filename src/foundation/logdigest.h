#pragma once

#include <string>

#include "foundation/zlog.h"

struct LogDigestEntry;

// A log line that outside clients can cause as often as they like (a connection opened or
// closed before its login, a login refused, a page closed for a fault): written one by one while
// they come slowly, summed up while they come fast (EventWindow), so that however fast clients
// come a kind of line adds one line a window to the log, and the log, bounded, keeps what came
// before. The sum names the events and how many addresses they came from: "312 telnet
// connections closed before login from 4 addresses in the last 10 s". A thread of its own
// writes the sums when their window ends, on the program's clock.
//
// Made once and never destroyed (the writer keeps what it counts): a static of the code that
// logs. Any thread.
class LogDigest {
public:
    // what: the events as their sum names them, in the plural; level: the sum's.
    explicit LogDigest(const char* what, int level = ZLOG_LEVEL_INFO);

    // One event, from the address ("" when it has none): true when its own line is to be
    // written now, false when it is counted for the sum.
    bool admit(const std::string& address = "");

private:
    LogDigestEntry* entry;
};
