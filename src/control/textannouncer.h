#pragma once

#include <string>

// The text command connections (telnet port, local console port, RS-232) as the hub announces
// a change to them. The board's is ApiBroadcaster (src/interfaces/text), which main gives the
// hub before init. Any thread may call it.
class TextAnnouncer {
public:
    virtual ~TextAnnouncer() = default;

    // Broadcast mode, the broadcast_enable setting: while it is off nothing is announced, and
    // the hub pushes no web group for a change made through a text command.
    virtual bool BroadcastEnabled() = 0;
    virtual void SetBroadcastEnabled(bool on) = 0;
    // Writes the line (its line end included) to every text connection while broadcast mode
    // is on.
    virtual void Announce(const std::string& line) = 0;
};
