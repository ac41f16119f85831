#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "foundation/clock.h"
#include "interfaces/pendingplaces.h"

// The places of the web port and who holds them. Every accepted connection holds one from its
// accept to its close. A connection that has not logged in (a stranger: no valid token shown
// yet, or no longer) keeps its place for kWebLoginWaitSeconds at most; strangers together hold
// at most kWebStrangersMax places and those of one address at most kWebStrangersPerAddress.
// When the strangers' places are all held, a newcomer takes the place of one of them as
// PendingPlaces says, so that neither pages that never log in nor a few addresses can keep the
// device's users out. Service thread only.
class WebPlaces {
public:
    using Id = const void*;
    enum class Verdict { Admitted, Full, AddressFull, Penalized };
    struct Decision {
        Verdict verdict;
        // The stranger whose place the newcomer takes: no longer held here, to be closed.
        std::optional<Id> displaced;
    };

    WebPlaces();

    // Whether a new connection from the address may have a place now.
    Decision admit(const std::string& address, Clock::TimePoint now);
    // The connection takes a place, as a stranger from now.
    void add(Id id, const std::string& address, Clock::TimePoint now);
    void remove(Id id);
    // Whether the connection shows a valid token now; one that stops showing one is a stranger
    // again from now, with a fresh wait.
    void setLoggedIn(Id id, bool loggedIn, Clock::TimePoint now);
    // A stranger has sent a whole message.
    void spoke(Id id);
    // The strangers whose wait is over, oldest first; their addresses are penalised.
    std::vector<Id> expired(Clock::TimePoint now);
    // When the first stranger's wait ends; none without strangers.
    std::optional<Clock::TimePoint> nextExpiry() const;
    size_t size() const { return places.size(); }
    // The address the connection comes from; empty for one that holds no place.
    std::string address(Id id) const;

private:
    struct Place {
        Id id;
        std::string address;
        bool loggedIn;
    };

    PendingPlaces strangers;
    std::vector<Place> places;
};
