#include "foundation/tools.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include "boardfiles.h"

namespace {

constexpr const char* kInterfaces = "/media/userdata/interfaces";
constexpr const char* kResolvConf = "/etc/resolv.conf";

// The board: eth0 192.168.1.100/24, MAC 00:1c:c2:10:20:30, default route via 192.168.1.1,
// one name server 192.168.1.1, no interfaces file (DHCP).
TEST(ToolsNetwork, ReadsTheBoardsInterface) {
    const NetworkInfo info = Tools::GetNetworkInfo("eth0");
    EXPECT_EQ("192.168.1.100", info.ipAddress);
    EXPECT_EQ("255.255.255.0", info.netmask);
    EXPECT_EQ("00:1c:c2:10:20:30", info.macAddress);
    EXPECT_EQ("on", info.dhcp);
    EXPECT_EQ("192.168.1.1", info.gateway);
    EXPECT_EQ("192.168.1.1", info.dns);

    std::string gateway = "stale";
    EXPECT_EQ(0, Tools::GetGateway(gateway));
    EXPECT_EQ("192.168.1.1", gateway);
}

TEST(ToolsNetwork, StaticMarkerAndNameServers) {
    KeepFile keepInterfaces(kInterfaces);
    KeepFile keepResolv(kResolvConf);
    writeFile(kInterfaces, "auto eth0\niface eth0 inet static\naddress 192.168.1.100\n");
    writeFile(kResolvConf, "# local\nnameserver 10.0.0.53\nnameserver 10.0.0.54\n");
    std::vector<std::string> servers;
    EXPECT_EQ(2, Tools::GetDnsServers(servers));
    EXPECT_EQ((std::vector<std::string>{"10.0.0.53", "10.0.0.54"}), servers);
    const NetworkInfo info = Tools::GetNetworkInfo("eth0");
    EXPECT_EQ("off", info.dhcp);
    EXPECT_EQ("10.0.0.53", info.dns);
    // The marker is eth0's whichever interface is asked for.
    EXPECT_EQ("off", Tools::GetNetworkInfo("lo").dhcp);
}

TEST(ToolsNetwork, InterfaceWithoutAnAddressStillGetsTheRest) {
    // The far end of the board's veth pair has a MAC and no address.
    const NetworkInfo peer = Tools::GetNetworkInfo("eth0-peer");
    EXPECT_EQ("", peer.ipAddress);
    EXPECT_EQ("", peer.netmask);
    EXPECT_EQ(17u, peer.macAddress.size());
    EXPECT_EQ("on", peer.dhcp);
    EXPECT_EQ("192.168.1.1", peer.gateway);
    EXPECT_EQ("192.168.1.1", peer.dns);

    const NetworkInfo none = Tools::GetNetworkInfo("nosuch0");
    EXPECT_EQ("", none.ipAddress);
    EXPECT_EQ("", none.macAddress);
    EXPECT_EQ("192.168.1.1", none.gateway);
}

// A link-local address with no router and no name server: the device stands in for both.
class LinkLocal : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(0, system("ip addr add 169.254.3.4/16 dev eth0-peer"));
        ASSERT_EQ(0, system("ip route del default"));
        writeFile(kResolvConf, "");
    }
    void TearDown() override {
        system("ip route add default via 192.168.1.1 dev eth0");
        system("ip addr del 169.254.3.4/16 dev eth0-peer");
    }
    KeepFile keepResolv{kResolvConf};
};

TEST_F(LinkLocal, TheDeviceIsItsOwnGatewayAndNameServer) {
    // route -n now lists no default route: its first entry has the gateway 0.0.0.0.
    const NetworkInfo info = Tools::GetNetworkInfo("eth0-peer");
    EXPECT_EQ("169.254.3.4", info.ipAddress);
    EXPECT_EQ("255.255.0.0", info.netmask);
    EXPECT_EQ("169.254.3.4", info.gateway);
    EXPECT_EQ("169.254.3.4", info.dns);

    // A routable address keeps the gateway route reports.
    const NetworkInfo eth0 = Tools::GetNetworkInfo("eth0");
    EXPECT_EQ("0.0.0.0", eth0.gateway);
    EXPECT_EQ("0.0.0.0", eth0.dns);
}

}  // namespace
