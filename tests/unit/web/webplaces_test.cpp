/*
 * Drives the bookkeeping that decides which connections may hold one of a limited number of
 * places. admit gives a verdict for an address, add then takes the place under an id, and
 * setLoggedIn moves it between strangers, who are capped and time out, and logged-in pages, who do
 * neither. Times are passed in, so the tests step through the login wait without sleeping.
 */
#include "interfaces/web/webplaces.h"

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "interfaces/web/constants.h"

namespace {

using Verdict = WebPlaces::Verdict;
using std::chrono::seconds;

// Ids of places: any distinct addresses do.
std::vector<char> ids(kWebPlacesMax + 1);

// The vector keeps its size, so these addresses stay valid and distinct. The first test uses every
// one: kWebPlacesMax places end up held, plus the id of the stranger displaced on the way.
WebPlaces::Id id(size_t i) {
    return &ids[i];
}

std::string address(size_t i) {
    return "192.168.1." + std::to_string(i);
}

TEST(WebPlaces, StrangersHaveASmallerCapAndNoAddressTakesThemAll) {
    const Clock::TimePoint now{};
    WebPlaces places;
    const auto admit = [&](const std::string& from) { return places.admit(from, now).verdict; };
    size_t next = 0;
    for (; next < kWebStrangersPerAddress; ++next) {
        ASSERT_EQ(Verdict::Admitted, admit(address(1)));
        places.add(id(next), address(1), now);
    }
    EXPECT_EQ(Verdict::AddressFull, admit(address(1)));
    // The cap is per address, so another one is still let in. The verdict alone takes no place;
    // only add does.
    EXPECT_EQ(Verdict::Admitted, admit(address(2)));

    // One that logs in leaves its address a place.
    places.setLoggedIn(id(0), true, now);
    EXPECT_EQ(Verdict::Admitted, admit(address(1)));

    // Strangers from many addresses fill their share; a newcomer then takes the place of a
    // stranger of the address holding the most (PendingPlaces).
    for (size_t from = 2; places.size() < kWebStrangersMax + 1; ++from, ++next) {
        ASSERT_EQ(Verdict::Admitted, admit(address(from)));
        places.add(id(next), address(from), now);
    }
    // Address 1 still has kWebStrangersPerAddress - 1 strangers and the others one each, so its
    // oldest, id(1), has to go. admit has already removed it on return: the size drops from
    // kWebStrangersMax + 1 to kWebStrangersMax before the newcomer is added.
    const WebPlaces::Decision newcomer = places.admit(address(200), now);
    EXPECT_EQ(Verdict::Admitted, newcomer.verdict);
    EXPECT_EQ(id(1), newcomer.displaced);
    EXPECT_EQ(kWebStrangersMax, places.size());
    places.add(id(next++), address(200), now);

    // Logged-in pages fill the rest.
    for (size_t i = 2; i < next; ++i)
        places.setLoggedIn(id(i), true, now);
    for (; places.size() < kWebPlacesMax; ++next) {
        ASSERT_EQ(Verdict::Admitted, admit(address(1)));
        places.add(id(next), address(1), now);
        places.setLoggedIn(id(next), true, now);
    }
    // With everyone logged in there is no stranger left to displace, so the verdict is Full until
    // a place is removed.
    EXPECT_EQ(Verdict::Full, admit(address(1)));
    places.remove(id(0));
    EXPECT_EQ(Verdict::Admitted, admit(address(1)));
}

TEST(WebPlaces, AStrangerKeepsItsPlaceForTheLoginWaitOnly) {
    const Clock::TimePoint start{};
    const seconds wait(kWebLoginWaitSeconds);
    WebPlaces places;
    EXPECT_FALSE(places.nextExpiry());
    places.add(id(0), address(1), start);
    places.add(id(1), address(1), start + seconds(10));
    places.add(id(2), address(2), start + seconds(20));
    EXPECT_EQ(start + wait, places.nextExpiry());
    EXPECT_TRUE(places.expired(start + wait - seconds(1)).empty());
    EXPECT_EQ(std::vector<WebPlaces::Id>{id(0)}, places.expired(start + wait));

    // Logged in, a page keeps its place; logged out again, it waits afresh from then.
    places.setLoggedIn(id(0), true, start + seconds(30));
    places.setLoggedIn(id(1), true, start + seconds(30));
    // expired only reports: id(2) still holds its place afterwards and gives the next expiry
    // below. The caller frees it with remove.
    EXPECT_EQ((std::vector<WebPlaces::Id>{id(2)}), places.expired(start + seconds(1000)));
    places.setLoggedIn(id(1), false, start + seconds(100));
    // id(1) now waits from second 100, but id(2) has waited since second 20 and so comes first.
    EXPECT_EQ(start + seconds(20) + wait, places.nextExpiry());
    places.remove(id(2));
    EXPECT_EQ(start + seconds(100) + wait, places.nextExpiry());
    EXPECT_TRUE(places.expired(start + seconds(99) + wait).empty());
    EXPECT_EQ(std::vector<WebPlaces::Id>{id(1)}, places.expired(start + seconds(100) + wait));
    places.setLoggedIn(id(1), true, start + seconds(200));
    EXPECT_FALSE(places.nextExpiry());
}

}  // namespace
