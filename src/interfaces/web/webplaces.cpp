/*
 * Keeps the list of open connections and, in strangers, those of them not logged in, which are
 * limited in number, per address and in waiting time. A connection passes admit first and is then
 * entered with add; login takes it out of strangers, logout puts it back, and remove clears it
 * from both. The two must change together, since expiry is found in strangers but the address is
 * looked up in the list.
 */
#include "interfaces/web/webplaces.h"

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "interfaces/web/constants.h"

namespace {

constexpr std::chrono::seconds kLoginWait(kWebLoginWaitSeconds);

// The id serves only as a key here: it is turned into a number for PendingPlaces and back by
// placeId, and is not dereferenced.
PendingPlaces::Id pendingId(WebPlaces::Id id) {
    return reinterpret_cast<uintptr_t>(id);
}

WebPlaces::Id placeId(PendingPlaces::Id id) {
    return reinterpret_cast<WebPlaces::Id>(static_cast<uintptr_t>(id));
}

}  // namespace

WebPlaces::WebPlaces() : strangers({kWebStrangersMax, kWebStrangersPerAddress, kLoginWait}) {}

WebPlaces::Decision WebPlaces::admit(const std::string& address, Clock::TimePoint now) {
    // Checked before strangers is asked, so that a full list turns the newcomer away without
    // displacing anyone.
    if (places.size() >= kWebPlacesMax)
        return {Verdict::Full, std::nullopt};
    const PendingPlaces::Decision decision = strangers.admit(address, now);
    switch (decision.verdict) {
        case PendingPlaces::Verdict::AddressFull:
            return {Verdict::AddressFull, std::nullopt};
        case PendingPlaces::Verdict::Full:
            return {Verdict::Full, std::nullopt};
        case PendingPlaces::Verdict::Penalized:
            return {Verdict::Penalized, std::nullopt};
        case PendingPlaces::Verdict::Admitted:
            break;
    }
    if (!decision.displaced)
        return {Verdict::Admitted, std::nullopt};
    const Id displaced = placeId(*decision.displaced);
    // The displaced connection has lost its place by the time the caller learns its id. The
    // newcomer has none yet: that takes a call of add.
    remove(displaced);
    return {Verdict::Admitted, displaced};
}

void WebPlaces::add(Id id, const std::string& address, Clock::TimePoint now) {
    places.push_back({id, address, false});
    strangers.add(pendingId(id), address, now);
}

void WebPlaces::remove(Id id) {
    places.erase(std::remove_if(places.begin(), places.end(),
                                [id](const Place& place) { return place.id == id; }),
                 places.end());
    strangers.remove(pendingId(id));
}

void WebPlaces::setLoggedIn(Id id, bool loggedIn, Clock::TimePoint now) {
    for (Place& place : places) {
        // A repeated login or logout changes nothing, so a second logout does not start the wait
        // again.
        if (place.id != id || place.loggedIn == loggedIn)
            continue;
        place.loggedIn = loggedIn;
        if (loggedIn)
            strangers.remove(pendingId(id));
        else
            strangers.add(pendingId(id), place.address, now);
        return;
    }
}

void WebPlaces::spoke(Id id) {
    strangers.setProgress(pendingId(id), PendingPlaces::Progress::Spoke);
}

// Penalizes the address of each connection that has waited too long, but leaves its place taken
// until remove is called. The address must be looked up before that, as it is empty for an id no
// longer listed.
std::vector<WebPlaces::Id> WebPlaces::expired(Clock::TimePoint now) {
    std::vector<Id> ids;
    for (const PendingPlaces::Id waited : strangers.waitingSince(now - kLoginWait)) {
        const Id id = placeId(waited);
        ids.push_back(id);
        strangers.penalize(address(id), now);
    }
    return ids;
}

std::optional<Clock::TimePoint> WebPlaces::nextExpiry() const {
    const std::optional<Clock::TimePoint> longest = strangers.longestWaiting();
    if (!longest)
        return std::nullopt;
    // The same wait that expired subtracts from now, so a timer set to this moment matches its
    // cutoff.
    return *longest + kLoginWait;
}

std::string WebPlaces::address(Id id) const {
    for (const Place& place : places) {
        if (place.id == id)
            return place.address;
    }
    return "";
}
