/*
 * Runs two checks on dotted IPv4 text over tables of cases: whether a netmask is contiguous and
 * whether an address may be assigned. A failure prints the text in quotes, so that a trailing
 * blank shows.
 */
#include "foundation/ipv4address.h"

#include <gtest/gtest.h>

namespace {

TEST(Ipv4Address, NetmasksAreOnesThenZeros) {
    const struct {
        const char* text;
        bool contiguous;
    } cases[] = {
        {"255.255.255.0", true},   {"255.255.252.0", true},
        {"128.0.0.0", true},       {"255.255.255.254", true},
        {"255.255.255.255", true}, {"0.0.0.0", true},
        {"255.0.255.0", false},    {"0.255.255.255", false},
        {"255.255.255.1", false},  {"255.255.254.255", false},
        {"255.255.255", false},    {"255.255.255.0 ", true},
        {"255.255.256.0", false},  {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.contiguous, IsContiguousNetmask(c.text)) << '"' << c.text << '"';
}

TEST(Ipv4Address, AssignableAddressesExcludeTheAllZeroAndAllOneAddresses) {
    const struct {
        const char* text;
        bool assignable;
    } cases[] = {
        {"192.168.1.50", true},     {"10.0.0.1", true}, {"0.0.0.1", true},
        {"255.255.255.254", true},  {"0.0.0.0", false}, {"000.0.0.0", false},
        {"255.255.255.255", false}, {"1.2.3", false},   {"1.2.3.4.5", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.assignable, IsAssignableAddress(c.text)) << '"' << c.text << '"';
}

}  // namespace
