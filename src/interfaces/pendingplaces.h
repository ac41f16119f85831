#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "foundation/clock.h"

// The places a server keeps for clients that have not logged in yet, and who gets one when
// they are all held. A newcomer then takes the place of a waiting client of the address that
// holds the most places, the one that has got least far (nothing complete yet before one that
// has spoken), the longest waiting first; never of one whose password is being checked, unless
// its address is penalised. An address whose client was pushed out or failed to log in is
// penalised for a while: when every place is held its newcomers are refused and its waiting
// clients go first, so that clients reopening their connections as fast as they are closed
// cannot push the others out in turn, nor guessers keep every place by guessing.
// One address holds only so many of the places whatever else waits.
// Not locked: its owner's thread, or its owner's lock.
class PendingPlaces {
public:
    using Id = uint64_t;

    // How far a waiting client has got.
    enum class Progress {
        Silent,          // nothing complete yet: no line, no message, no key exchange
        Spoke,           // a line, a message or the key exchange
        Authenticating,  // its password is being checked, or waits for its turn
    };

    struct Limits {
        size_t places;
        size_t perAddress;
        Clock::Duration penalty;
    };

    enum class Verdict {
        Admitted,
        AddressFull,  // the address holds as many places as it may
        Full,         // every place is held by a client whose password is being checked
        Penalized,    // every place is held, and the newcomer's address is penalised
    };
    struct Decision {
        Verdict verdict;
        // The waiting client whose place the newcomer takes: no longer held here, its server
        // ends it; its address is penalised.
        std::optional<Id> displaced;
    };

    explicit PendingPlaces(Limits limits) : limits(limits) {}

    // Whether a newcomer from the address may have a place now, and whose place it takes.
    // outside: places of the same count held by clients that are no longer waiting (logged in).
    Decision admit(const std::string& address, Clock::TimePoint now, size_t outside = 0);
    void add(Id id, const std::string& address, Clock::TimePoint now);
    void setProgress(Id id, Progress progress);
    // The client has logged in, or is gone: its place is free.
    void remove(Id id);
    bool holds(Id id) const;
    // A client of the address failed to log in (a refused password, too late).
    void penalize(const std::string& address, Clock::TimePoint now);
    // The clients waiting since the time or longer, the longest waiting first.
    std::vector<Id> waitingSince(Clock::TimePoint time) const;
    // When the longest waiting client began to wait; none without one.
    std::optional<Clock::TimePoint> longestWaiting() const;
    size_t size() const { return waiting.size(); }

private:
    struct Client {
        Id id;
        std::string address;
        Progress progress;
        Clock::TimePoint since;
    };

    bool penalized(const std::string& address, Clock::TimePoint now) const;
    // The client a newcomer may push out, or none.
    const Client* displaceable(Clock::TimePoint now) const;

    const Limits limits;
    std::vector<Client> waiting;  // the longest waiting first
    // Penalised addresses and when their penalty ends; a bounded few.
    std::map<std::string, Clock::TimePoint> penalties;
};
