#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "foundation/clock.h"
#include "interfaces/text/tokenbucket.h"

// The rate at which a server checks passwords. Each source address has a share of its own (a
// few at once, then one each while), and all addresses share one limit. A check waiting for the
// shared limit is given its turn when one comes up: first the address that has used least of
// its own share, then the check waiting longest. So guessers on a few addresses guess no faster
// together than the shared limit, and a person on another address is not kept waiting behind
// them.
// Not locked: its owner's thread, or its owner's lock.
class PasswordChecks {
public:
    using Id = uint64_t;

    struct Limits {
        int sharedBurst;
        Clock::Duration sharedRefill;
        int addressBurst;
        Clock::Duration addressRefill;
    };

    enum class Turn {
        Now,     // check it now
        Queued,  // its address has its share: it waits for its turn at the shared limit
        Held,    // its address has used its share: it waits for the address's next check
    };

    explicit PasswordChecks(Limits limits);

    // The client's check of a password from the address: whether it may be made now. One that
    // must wait is kept in line (asked again, it keeps its place) until it is made or cancelled.
    Turn take(Id id, const std::string& address, Clock::TimePoint now);
    // When a waiting client should ask again.
    Clock::TimePoint nextTurn(Id id, Clock::TimePoint now);
    // The client no longer waits (it left, or its time ran out).
    void cancel(Id id);
    // A check that let its client in costs the others nothing.
    void giveBack(const std::string& address);

private:
    struct Waiter {
        Id id;
        std::string address;
        // Its turn has come: both shares are taken for it.
        bool granted;
    };

    TokenBucket& share(const std::string& address);
    // Gives the turns that are free to the waiters first in line.
    void grantTurns(Clock::TimePoint now);
    void forgetFullShares(Clock::TimePoint now);
    std::vector<Waiter>::iterator find(Id id);

    const Limits limits;
    TokenBucket shared;
    std::map<std::string, TokenBucket> shares;
    std::vector<Waiter> waiters;  // in the order they came
};
