/*
 * Fills a PendingPlaces with waiting clients and checks who is let in, who gives way and who is
 * turned away. Each row of the table gets a fresh object: clients are added, their progress set,
 * penalties laid, and then admit is asked once. Two further tests follow one object over time,
 * through a penalty that runs out and through the questions about waiting times. Times are all
 * counted from a fixed start, so nothing sleeps. The admit call removes the client it displaces
 * but does not enter the newcomer; that takes a separate add.
 */
#include "interfaces/pendingplaces.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using std::chrono::seconds;
using Progress = PendingPlaces::Progress;
using Verdict = PendingPlaces::Verdict;

// Four places in all, two for one address, and a penalty of 60 s. The rows are built on these
// numbers: four waiting clients leave no place free, and two from one address use up its share.
constexpr PendingPlaces::Limits kPlacesLimits{4, 2, seconds(60)};
const Clock::TimePoint kPlacesStart{seconds(1000)};

struct Waiting {
    std::string address;
    Progress progress;
};

struct Case {
    const char* what;
    std::vector<Waiting> waiting;  // the longest waiting first; ids 1, 2, ...
    // Penalised at the start, 30 s before the newcomer asks, so each penalty still holds.
    std::vector<std::string> penalized;
    // Places used by clients the object does not hold. They count towards the four: two waiting
    // and two outside is full, so the longest waiting goes.
    size_t outside;
    std::string newcomer;
    Verdict verdict;
    // Empty when nobody gives way, whether a place was free or the newcomer was refused.
    std::optional<PendingPlaces::Id> displaced;
};

const Progress S = Progress::Silent;
const Progress P = Progress::Spoke;
const Progress A = Progress::Authenticating;

// Together the rows fix an order: the address holding the most places, then a penalised address,
// then a client still silent, then the longest wait. A client in Authenticating is passed over
// unless its address is penalised.
const Case kCases[] = {
    {"a place is free", {{"a", S}, {"b", S}, {"c", S}}, {}, 0, "d", Verdict::Admitted, {}},
    {"an address holds its most", {{"a", S}, {"a", S}}, {}, 0, "a", Verdict::AddressFull, {}},
    {"the address holding the most gives way, its longest waiting",
     {{"b", S}, {"a", S}, {"a", S}, {"c", S}},
     {},
     0,
     "d",
     Verdict::Admitted,
     2},
    {"its own address holding the most",
     {{"b", S}, {"a", S}, {"c", S}, {"a", S}},
     {},
     0,
     "a",
     Verdict::AddressFull,
     {}},
    {"on a tie the one that has not spoken",
     {{"a", P}, {"b", S}, {"c", P}, {"d", S}},
     {},
     0,
     "e",
     Verdict::Admitted,
     2},
    {"on a tie the longest waiting",
     {{"a", S}, {"b", S}, {"c", S}, {"d", S}},
     {},
     0,
     "e",
     Verdict::Admitted,
     1},
    {"never one whose password is checked",
     {{"a", A}, {"a", A}, {"b", P}, {"c", S}},
     {},
     0,
     "d",
     Verdict::Admitted,
     4},
    {"every place checking a password",
     {{"a", A}, {"b", A}, {"c", A}, {"d", A}},
     {},
     0,
     "e",
     Verdict::Full,
     {}},
    {"a guesser checking a password",
     {{"a", A}, {"b", A}, {"c", A}, {"d", A}},
     {"c"},
     0,
     "e",
     Verdict::Admitted,
     3},
    {"a penalised address's client goes first on a tie",
     {{"a", S}, {"b", S}, {"c", P}, {"d", S}},
     {"c"},
     0,
     "e",
     Verdict::Admitted,
     3},
    {"holding the most counts before a penalty",
     {{"b", S}, {"a", P}, {"a", P}, {"c", S}},
     {"b"},
     0,
     "d",
     Verdict::Admitted,
     2},
    {"a penalised newcomer takes no place",
     {{"a", S}, {"b", S}, {"c", S}, {"d", S}},
     {"e"},
     0,
     "e",
     Verdict::Penalized,
     {}},
    {"a penalised newcomer with a place free", {{"a", S}}, {"e"}, 0, "e", Verdict::Admitted, {}},
    {"places held by clients logged in", {{"a", S}, {"b", P}}, {}, 2, "c", Verdict::Admitted, 1},
    {"logged in everywhere", {}, {}, 4, "c", Verdict::Full, {}},
};

TEST(PendingPlaces, WhoTakesWhosePlace) {
    for (const Case& c : kCases) {
        PendingPlaces places(kPlacesLimits);
        PendingPlaces::Id id = 0;
        for (const Waiting& w : c.waiting) {
            // Each client starts a second after the one before, so the order of ids is also the
            // order of waiting.
            places.add(++id, w.address, kPlacesStart + seconds(id));
            places.setProgress(id, w.progress);
        }
        for (const std::string& address : c.penalized)
            places.penalize(address, kPlacesStart);
        const Clock::TimePoint now = kPlacesStart + seconds(30);
        const PendingPlaces::Decision decision = places.admit(c.newcomer, now, c.outside);
        EXPECT_EQ(c.verdict, decision.verdict) << c.what;
        EXPECT_EQ(c.displaced, decision.displaced) << c.what;
        // The newcomer is not counted even when admitted: four waiting with one displaced leaves
        // three.
        const size_t after = c.waiting.size() - (decision.displaced ? 1 : 0);
        EXPECT_EQ(after, places.size()) << c.what;
    }
}

TEST(PendingPlaces, APushedOutAddressWaitsItsPenaltyOut) {
    PendingPlaces places(kPlacesLimits);
    // All four start at the same moment, so displacing id 1 shows that equal times go by the one
    // added first.
    for (PendingPlaces::Id id = 1; id <= 4; ++id)
        places.add(id, "attacker" + std::to_string(id), kPlacesStart);
    const auto first = places.admit("person", kPlacesStart);
    ASSERT_EQ(first.displaced, PendingPlaces::Id{1});
    // Takes the place just freed. Without it only three would be held, and the returning address
    // would find a free place instead of meeting its penalty.
    places.add(5, "person", kPlacesStart);
    // The address pushed out comes back at once: it takes nobody's place, the person's least.
    EXPECT_EQ(Verdict::Penalized, places.admit("attacker1", kPlacesStart + seconds(1)).verdict);
    // The penalty covers the 59th second and is over at exactly 60.
    EXPECT_EQ(Verdict::Penalized, places.admit("attacker1", kPlacesStart + seconds(59)).verdict);
    // Its penalty over, it pushes out the longest waiting, not the person.
    const auto later = places.admit("attacker1", kPlacesStart + seconds(60));
    EXPECT_EQ(Verdict::Admitted, later.verdict);
    EXPECT_EQ(later.displaced, PendingPlaces::Id{2});
    EXPECT_TRUE(places.holds(5));
}

TEST(PendingPlaces, TheWaitOfEachClient) {
    PendingPlaces places(kPlacesLimits);
    EXPECT_FALSE(places.longestWaiting());
    places.add(1, "a", kPlacesStart + seconds(5));
    places.add(2, "b", kPlacesStart + seconds(9));
    EXPECT_EQ(kPlacesStart + seconds(5), places.longestWaiting());
    // The time given is included: 4 s finds nobody, 5 s finds the client that started at 5 s, and
    // the one from 9 s stays out.
    EXPECT_EQ(std::vector<PendingPlaces::Id>{}, places.waitingSince(kPlacesStart + seconds(4)));
    EXPECT_EQ(std::vector<PendingPlaces::Id>{1}, places.waitingSince(kPlacesStart + seconds(5)));
    places.remove(1);
    EXPECT_FALSE(places.holds(1));
    EXPECT_EQ(kPlacesStart + seconds(9), places.longestWaiting());
}

}  // namespace
