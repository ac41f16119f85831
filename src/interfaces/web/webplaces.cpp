#include "interfaces/web/webplaces.h"

#include <algorithm>
#include <chrono>

#include "interfaces/web/constants.h"

namespace {

constexpr std::chrono::seconds kLoginWait(kWebLoginWaitSeconds);

}  // namespace

WebPlaces::Verdict WebPlaces::admit(const std::string& address) const {
    if (places.size() >= kWebPlacesMax)
        return Verdict::Full;
    size_t strangers = 0;
    size_t fromAddress = 0;
    for (const Place& place : places) {
        if (place.loggedIn)
            continue;
        ++strangers;
        if (place.address == address)
            ++fromAddress;
    }
    if (strangers >= kWebStrangersMax)
        return Verdict::StrangersFull;
    if (fromAddress >= kWebStrangersPerAddress)
        return Verdict::AddressFull;
    return Verdict::Admitted;
}

void WebPlaces::add(Id id, const std::string& address, Clock::TimePoint now) {
    places.push_back({id, address, false, now});
}

void WebPlaces::remove(Id id) {
    places.erase(std::remove_if(places.begin(), places.end(),
                                [id](const Place& place) { return place.id == id; }),
                 places.end());
}

void WebPlaces::setLoggedIn(Id id, bool loggedIn, Clock::TimePoint now) {
    for (Place& place : places) {
        if (place.id != id)
            continue;
        if (place.loggedIn && !loggedIn)
            place.since = now;
        place.loggedIn = loggedIn;
        return;
    }
}

std::vector<WebPlaces::Id> WebPlaces::expired(Clock::TimePoint now) const {
    std::vector<Id> ids;
    for (const Place& place : places) {
        if (!place.loggedIn && now - place.since >= kLoginWait)
            ids.push_back(place.id);
    }
    return ids;
}

std::optional<Clock::TimePoint> WebPlaces::nextExpiry() const {
    std::optional<Clock::TimePoint> next;
    for (const Place& place : places) {
        if (!place.loggedIn && (!next || place.since + kLoginWait < *next))
            next = place.since + kLoginWait;
    }
    return next;
}
