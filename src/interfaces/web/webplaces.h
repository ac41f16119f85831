#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "foundation/clock.h"

// The places of the web port and who holds them. Every accepted connection holds one from its
// accept to its close. A connection that has not logged in (a stranger: no valid token shown
// yet, or no longer) keeps its place for kWebLoginWaitSeconds at most; strangers together hold
// at most kWebStrangersMax places and those of one address at most kWebStrangersPerAddress, so
// that neither pages that never log in nor one address can keep the device's users out.
// Service thread only.
class WebPlaces {
public:
    using Id = const void*;
    enum class Verdict { Admitted, Full, StrangersFull, AddressFull };

    // Whether a new connection from the address may have a place now.
    Verdict admit(const std::string& address) const;
    // The connection takes a place, as a stranger from now.
    void add(Id id, const std::string& address, Clock::TimePoint now);
    void remove(Id id);
    // Whether the connection shows a valid token now; one that stops showing one is a stranger
    // again from now, with a fresh wait.
    void setLoggedIn(Id id, bool loggedIn, Clock::TimePoint now);
    // The strangers whose wait is over, oldest first.
    std::vector<Id> expired(Clock::TimePoint now) const;
    // When the first stranger's wait ends; none without strangers.
    std::optional<Clock::TimePoint> nextExpiry() const;
    size_t size() const { return places.size(); }

private:
    struct Place {
        Id id;
        std::string address;
        bool loggedIn;
        Clock::TimePoint since;  // a stranger since
    };

    std::vector<Place> places;  // oldest first
};
