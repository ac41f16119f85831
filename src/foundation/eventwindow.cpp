/*
 * Each event passes through note, which opens a window when needed and decides whether the event
 * gets its own line. Once events are held back, the window stays open until close is called at or
 * after the time due gives.
 */
#include "foundation/eventwindow.h"

#include <algorithm>
#include <functional>

bool EventWindow::note(const std::string& address, Clock::TimePoint now) {
    // A window over that held events back waits for its sum (close): events that come
    // meanwhile go to it.
    if (open && now >= start + kWindow && heldBack == 0)
        open = false;
    if (!open) {
        open = true;
        start = now;
        events = 0;
        heldBack = 0;
        addresses.clear();
        // Starting at the limit leaves no own lines, so the whole window is held back.
        ownLines = lastSum && now - *lastSum < kWindow ? kOwnLines : 0;
    }
    ++events;
    if (!address.empty() && addresses.size() < kAddressesMax) {
        // Only hashes are kept, so two addresses with equal hashes count as one.
        const size_t hash = std::hash<std::string>()(address);
        const auto at = std::lower_bound(addresses.begin(), addresses.end(), hash);
        if (at == addresses.end() || *at != hash)
            addresses.insert(at, hash);
    }
    if (ownLines < kOwnLines) {
        ++ownLines;
        return true;
    }
    ++heldBack;
    return false;
}

std::optional<Clock::TimePoint> EventWindow::due() const {
    if (!open || heldBack == 0)
        return std::nullopt;
    return start + kWindow;
}

std::optional<EventWindow::Sum> EventWindow::close(Clock::TimePoint now) {
    if (!open || now < start + kWindow)
        return std::nullopt;
    open = false;
    if (heldBack == 0)
        return std::nullopt;
    // The window's end counts, not the moment of the call, so a late close does not prolong the
    // flood.
    lastSum = start + kWindow;
    const Sum sum{events, addresses.size()};
    // A flood's addresses are not kept beyond it.
    std::vector<size_t>().swap(addresses);
    return sum;
}
