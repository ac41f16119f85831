/*
 * Rations password checks with one token bucket shared by everyone and one per address. take puts
 * a client in line the first time it asks; grantTurns reserves a token from both buckets for a
 * waiter, and take then hands that turn over and drops the client from the line. cancel returns a
 * reservation not yet collected, while giveBack returns the tokens of a turn already collected.
 */
#include "interfaces/passwordchecks.h"

#include <algorithm>

PasswordChecks::PasswordChecks(Limits limits)
    : limits(limits), shared(limits.sharedBurst, limits.sharedRefill) {}

TokenBucket& PasswordChecks::share(const std::string& address) {
    return shares.try_emplace(address, limits.addressBurst, limits.addressRefill).first->second;
}

std::vector<PasswordChecks::Waiter>::iterator PasswordChecks::find(Id id) {
    return std::find_if(waiters.begin(), waiters.end(),
                        [id](const Waiter& waiter) { return waiter.id == id; });
}

void PasswordChecks::grantTurns(Clock::TimePoint now) {
    while (shared.available(now) > 0) {
        Waiter* first = nullptr;
        // Starting from 0 with a strict comparison passes over waiters whose address has nothing
        // left. With 1, 3 and 3 tokens left in line order, the second waiter is chosen.
        int firstLeft = 0;
        for (Waiter& waiter : waiters) {
            if (waiter.granted)
                continue;
            const int left = share(waiter.address).available(now);
            // The waiters are in the order they came: on a tie the earlier stays first.
            if (left > firstLeft) {
                first = &waiter;
                firstLeft = left;
            }
        }
        if (!first)
            return;
        // Taken when the turn is granted, not when it is collected, so the next pass already sees
        // the lower counts.
        shared.take(now);
        share(first->address).take(now);
        first->granted = true;
    }
}

void PasswordChecks::forgetFullShares(Clock::TimePoint now) {
    // A full share tells nothing an absent one would not: only addresses that used theirs
    // lately (few, the shared limit sees to it) or wait now are kept.
    for (auto entry = shares.begin(); entry != shares.end();) {
        const std::string& address = entry->first;
        const bool waits = std::any_of(waiters.begin(), waiters.end(), [&](const Waiter& waiter) {
            return waiter.address == address;
        });
        if (!waits && entry->second.full(now))
            entry = shares.erase(entry);
        else
            ++entry;
    }
}

PasswordChecks::Turn PasswordChecks::take(Id id, const std::string& address, Clock::TimePoint now) {
    auto waiter = find(id);
    if (waiter == waiters.end()) {
        forgetFullShares(now);
        waiters.push_back({id, address, false});
        waiter = waiters.end() - 1;
    }
    grantTurns(now);
    waiter = find(id);
    if (waiter->granted) {
        waiters.erase(waiter);
        return Turn::Now;
    }
    return share(address).available(now) > 0 ? Turn::Queued : Turn::Held;
}

Clock::TimePoint PasswordChecks::nextTurn(Id id, Clock::TimePoint now) {
    grantTurns(now);
    const auto waiter = find(id);
    if (waiter == waiters.end() || waiter->granted)
        return now;
    TokenBucket& own = share(waiter->address);
    // A turn needs both tokens, so the later time counts: 5 s for its own and 2 s for the shared
    // one give 5 s.
    if (own.available(now) == 0)
        return std::max(own.nextToken(now), shared.nextToken(now));
    return shared.nextToken(now);
}

void PasswordChecks::cancel(Id id) {
    const auto waiter = find(id);
    if (waiter == waiters.end())
        return;
    if (waiter->granted) {
        shared.giveBack();
        share(waiter->address).giveBack();
    }
    waiters.erase(waiter);
}

void PasswordChecks::giveBack(const std::string& address) {
    shared.giveBack();
    share(address).giveBack();
}
