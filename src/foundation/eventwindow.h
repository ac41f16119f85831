#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "foundation/clock.h"

// How often one kind of event has come, counted over windows of kEventWindow: the first few of
// a window have a line of their own, the rest are only counted, and a window that held some
// back ends with their sum. A window that begins within kEventWindow of a sum is a flood going
// on: it gives no event a line of its own, only its sum.
// Not locked: its owner's lock.
class EventWindow {
public:
    static constexpr Clock::Duration kWindow = std::chrono::seconds(10);
    static constexpr int kOwnLines = 5;
    // Distinct addresses counted at most.
    static constexpr size_t kAddressesMax = 256;

    struct Sum {
        int events;
        size_t addresses;  // distinct, at most kAddressesMax
    };

    // One event, from the address ("" when it has none): true when it may have its own line.
    bool note(const std::string& address, Clock::TimePoint now);
    // When the window holding events back ends; none while it holds none back.
    std::optional<Clock::TimePoint> due() const;
    // Ends the window when it is over: its sum when it held events back.
    std::optional<Sum> close(Clock::TimePoint now);

private:
    bool open = false;
    Clock::TimePoint start{};
    int events = 0;
    int ownLines = 0;
    int heldBack = 0;
    std::vector<size_t> addresses;  // their hashes, sorted
    std::optional<Clock::TimePoint> lastSum;
};
