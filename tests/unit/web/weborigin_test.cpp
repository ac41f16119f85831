/*
 * Checks which web origins count as the device's own. isOwnOrigin takes the host out of an origin
 * and looks for it in a list of hosts; ownHosts builds such a list from a device name, and the
 * second test passes its result straight to isOwnOrigin.
 */
#include "interfaces/web/weborigin.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(IsOwnOrigin, AcceptsOnlyTheDeviceAddressesAndNames) {
    struct Case {
        const char* origin;
        bool own;
    };
    // Hosts are listed bare: fe80::1 matches the bracketed [fe80::1] of an origin, and Z100-AABBCC
    // matches z100-aabbcc, so letter case does not count.
    const std::vector<std::string> hosts = {"127.0.0.1", "192.168.1.100", "fe80::1", "amp-board",
                                            "Z100-AABBCC"};
    const Case cases[] = {
        {"http://192.168.1.100", true},
        {"http://192.168.1.100:8080", true},
        {"https://192.168.1.100/", true},
        {"http://[fe80::1]:80", true},
        {"http://amp-board", true},
        {"http://AMP-BOARD.local", true},
        {"http://z100-aabbcc:81", true},
        {"http://192.168.1.1", false},
        {"http://192.168.1.100.example.com", false},
        {"http://amp-board.example.com", false},
        {"http://evil.example/192.168.1.100", false},
        {"http://user@192.168.1.100", false},
        {"http://[fe80::1", false},
        {"192.168.1.100", false},
        {"null", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.own, isOwnOrigin(c.origin, hosts)) << c.origin;
}

TEST(OwnHosts, NamesTheLoopbackTheHostNameAndTheDeviceName) {
    const std::vector<std::string> hosts = ownHosts("Z100-AABBCC");
    EXPECT_TRUE(isOwnOrigin("http://127.0.0.1", hosts));
    EXPECT_TRUE(isOwnOrigin("http://z100-aabbcc", hosts));
    EXPECT_FALSE(isOwnOrigin("http://evil.example", hosts));
}

}  // namespace
