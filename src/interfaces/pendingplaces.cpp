/*
 * Decides which connections may occupy a limited number of waiting places and which one yields
 * when they run out. admit checks the address's own cap, then free places, then a penalty on the
 * address, and last looks for a client to displace. It removes that client, penalises its address
 * and returns its id, but does not enter the newcomer: add does that. Penalties are kept by
 * address, so they outlast the clients that earned them.
 */
#include "interfaces/pendingplaces.h"

#include <algorithm>
#include <tuple>

namespace {

// Penalised addresses remembered at most: beyond them the penalty ending first is forgotten.
constexpr size_t kPenaltiesMax = 256;

}  // namespace

// A penalty that ends exactly at now is over; its entry can stay in the map until the next
// penalize sweeps it out.
bool PendingPlaces::penalized(const std::string& address, Clock::TimePoint now) const {
    const auto found = penalties.find(address);
    return found != penalties.end() && found->second > now;
}

const PendingPlaces::Client* PendingPlaces::displaceable(Clock::TimePoint now) const {
    std::map<std::string, size_t> held;
    for (const Client& client : waiting)
        ++held[client.address];
    // The address holding the most, then a penalised one, then least progress, then the
    // longest waiting (the list's order).
    const Client* chosen = nullptr;
    // Tuples compare from left to right and the highest rank is displaced, so an address holding 3
    // places loses one before a penalised address holding 1. Progress is negated to put the least
    // advanced client highest, which relies on its values rising with each stage.
    auto rank = [&](const Client& client) {
        return std::make_tuple(held[client.address], penalized(client.address, now),
                               -static_cast<int>(client.progress));
    };
    for (const Client& client : waiting) {
        // A guesser's address is penalised from its first refused password on.
        if (client.progress == Progress::Authenticating && !penalized(client.address, now))
            continue;
        if (!chosen || rank(client) > rank(*chosen))
            chosen = &client;
    }
    return chosen;
}

PendingPlaces::Decision PendingPlaces::admit(const std::string& address, Clock::TimePoint now,
                                             size_t outside) {
    const size_t fromAddress = static_cast<size_t>(
        std::count_if(waiting.begin(), waiting.end(),
                      [&address](const Client& client) { return client.address == address; }));
    if (fromAddress >= limits.perAddress)
        return {Verdict::AddressFull, std::nullopt};
    // outside counts towards the places without being in the list: with 8 places, 5 waiting and 3
    // outside leave none free.
    if (waiting.size() + outside < limits.places)
        return {Verdict::Admitted, std::nullopt};
    if (penalized(address, now))
        return {Verdict::Penalized, std::nullopt};
    const Client* chosen = displaceable(now);
    if (!chosen)
        return {Verdict::Full, std::nullopt};
    // The id is copied and the address penalised first, because remove destroys the client that
    // chosen points to.
    const Id displaced = chosen->id;
    penalize(chosen->address, now);
    remove(displaced);
    return {Verdict::Admitted, displaced};
}

void PendingPlaces::add(Id id, const std::string& address, Clock::TimePoint now) {
    waiting.push_back({id, address, Progress::Silent, now});
}

void PendingPlaces::setProgress(Id id, Progress progress) {
    for (Client& client : waiting) {
        if (client.id == id)
            client.progress = progress;
    }
}

void PendingPlaces::remove(Id id) {
    waiting.erase(std::remove_if(waiting.begin(), waiting.end(),
                                 [id](const Client& client) { return client.id == id; }),
                  waiting.end());
}

bool PendingPlaces::holds(Id id) const {
    return std::any_of(waiting.begin(), waiting.end(),
                       [id](const Client& client) { return client.id == id; });
}

void PendingPlaces::penalize(const std::string& address, Clock::TimePoint now) {
    for (auto penalty = penalties.begin(); penalty != penalties.end();) {
        if (penalty->second <= now)
            penalty = penalties.erase(penalty);
        else
            ++penalty;
    }
    // Ended penalties are gone by now, so a running one is forgotten only when running ones fill
    // the map and the address is new to it.
    if (penalties.size() >= kPenaltiesMax && !penalties.count(address)) {
        penalties.erase(
            std::min_element(penalties.begin(), penalties.end(),
                             [](const auto& a, const auto& b) { return a.second < b.second; }));
    }
    penalties[address] = now + limits.penalty;
}

std::vector<PendingPlaces::Id> PendingPlaces::waitingSince(Clock::TimePoint time) const {
    std::vector<Id> ids;
    for (const Client& client : waiting) {
        if (client.since <= time)
            ids.push_back(client.id);
    }
    return ids;
}

// With nobody waiting the result is empty, not a time.
std::optional<Clock::TimePoint> PendingPlaces::longestWaiting() const {
    std::optional<Clock::TimePoint> longest;
    for (const Client& client : waiting) {
        if (!longest || client.since < *longest)
            longest = client.since;
    }
    return longest;
}
