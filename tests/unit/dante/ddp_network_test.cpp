/*
 * Exercises the DDP network messages in both directions: requests are compared byte for byte with
 * fixed hex text, and responses are assembled in memory, then parsed. A basic response is read in
 * two stages. The response reader checks the message and fills a DdpMessageReader, from which the
 * item readers fetch interfaces, addresses, servers and domains by index, checking counts and
 * offsets as they go. The config message has one reader call instead, steered by a mask of valid
 * bits. Functions with a host form carry addresses as 32-bit integers, the others as bytes in wire
 * order.
 */
#include "dante/link/ddp_network.h"

#include <gtest/gtest.h>

#include "dante/link/ddp_names.h"
#include "ddpmessage.h"

namespace {

TEST(DdpNetwork, BuildsGoldenRequests) {
    const DdpNetworkAddresses linkLocal{{169, 254, 44, 33}, {255, 255, 0, 0}, {169, 254, 0, 1}};
    const DdpNetworkAddressesHost linkLocalHost{0xA9FE2C21, 0xFFFF0000, 0xA9FE0001};
    const DdpNetworkDnsServer dns{{8, 8, 8, 8}, 2};
    // The body starts at message offset 12 with a mask: 0x000F here for mode 4 and the three
    // addresses, 0x0030 further down for the DNS server and domain. The last eight bytes are zero
    // because neither of those is given.
    const char* staticIp =
        "00 24 11 01 00 04 00 18 00 02 00 00 00 0F 04 00 A9 FE 2C 21 FF FF 00 00 A9 FE 00 01 00 00 "
        "00 00 00 00 00 00";
    struct Case {
        const char* what;
        std::pair<int, std::string> got;
        const char* message;
    } cases[] = {
        {"basic query", built([](auto* w) { return ddp_network_basic_request(w, 1); }),
         "00 0C 11 00 00 04 00 00 00 01 00 00"},
        {"static address", built([&](auto* w) {
             return ddp_network_config_request(w, 2, 0, 4, &linkLocal, nullptr, nullptr);
         }),
         staticIp},
        {"static address in host order", built([&](auto* w) {
             return ddp_network_config_request_host(w, 2, 0, 4, &linkLocalHost, nullptr, nullptr);
         }),
         staticIp},
        {"DNS server and domain", built([&](auto* w) {
             // The 24-byte body ends at 36 (0x24), where the 8-byte server record goes; the domain
             // follows at 44 (0x2C). The 7 lands at offset 15.
             return ddp_network_config_request(w, 2, 7, 0, nullptr, &dns, "lan");
         }),
         "00 30 11 01 00 04 00 18 00 02 00 00 00 30 00 07 00 00 00 00 00 00 00 00 00 00 00 00 00 "
         "08 00 24 00 2C 00 00 08 08 08 08 00 02 00 00 6C 61 6E 00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DDP_OK, c.got.first) << c.what;
        EXPECT_EQ(c.message, c.got.second) << c.what;
    }
    // A server needs both a family and a nonzero address, and each of these lacks one of them.
    const DdpNetworkDnsServer noFamily{{8, 8, 8, 8}, 0}, noAddress{{0, 0, 0, 0}, 2};
    for (const auto* bad : {&noFamily, &noAddress}) {
        EXPECT_EQ(DDP_ERR_ARGUMENT, built([&](auto* w) {
                                        return ddp_network_config_request(w, 2, 0, 0, nullptr, bad,
                                                                          nullptr);
                                    }).first);
    }
}

// A NETWORK_BASIC response: interfaces (20 bytes each, one address of 16 bytes each), DNS
// servers (8 bytes each) and domains.
class NetworkBasic : public testing::Test {
protected:
    // A body of 20 bytes covers message offsets 12 to 31, which takes in the domain count at 28
    // and the domain offset at 30.
    NetworkBasic() : reply(DDP_OP_NETWORK_BASIC, 1, 20) {}

    void interfaces(const std::vector<Bytes>& macs) { addInterfaces(reply, macs); }
    void dnsServers(const std::vector<Bytes>& addresses) { addDnsServers(reply, addresses); }

    // Parses reply afresh and leaves the result in message, which the item readers take. A test
    // that edits reply calls this again before it reads items.
    DdpNetworkBasicSummary open() {
        DdpNetworkBasicSummary summary;
        uint16_t requestId = 0;
        EXPECT_EQ(DDP_OK, ddp_network_basic_response_read(reply.packet(), 0, &message, &requestId,
                                                          nullptr, &summary));
        EXPECT_EQ(1, requestId);
        return summary;
    }

    DdpMessage reply;
    DdpMessageReader message;
};

TEST_F(NetworkBasic, ReadsInterfacesAddressesServersAndDomains) {
    interfaces({hexBytes("00 1D C1 00 00 01"), hexBytes("00 1D C1 00 00 02")});
    dnsServers({hexBytes("08 08 08 08"), hexBytes("01 01 01 01")});
    reply.u16(28, 2);
    // Room for two 16-bit string offsets. Only the first is filled in, and the second is expected
    // to read as a domain with no name.
    const uint16_t domains = reply.item(4);
    reply.u16(30, domains);
    reply.string(domains, "example.org");
    reply.u32(12, 0xCAFE);

    const DdpNetworkBasicSummary summary = open();
    EXPECT_EQ(0xCAFEu, summary.value);
    EXPECT_EQ(2, summary.interfaceCount);
    EXPECT_EQ(2, summary.dnsServerCount);
    EXPECT_EQ(2, summary.domainCount);
    DdpNetworkInterface interface;
    ASSERT_EQ(DDP_OK, ddp_network_interface(&message, 1, &interface));
    EXPECT_EQ(0x11, interface.flags);
    EXPECT_EQ(1000u, interface.linkSpeed);
    EXPECT_EQ("00 1D C1 00 00 02", hexText(interface.mac, 6));
    EXPECT_EQ(1, interface.addressCount);
    DdpNetworkAddress address;
    ASSERT_EQ(DDP_OK, ddp_network_interface_address(&message, 1, 0, &address));
    EXPECT_EQ("C0 A8 01 02 FF FF FF 00 C0 A8 01 01", hexText(address.address, 4) + " " +
                                                         hexText(address.netmask, 4) + " " +
                                                         hexText(address.gateway, 4));
    DdpNetworkAddressHost host;
    ASSERT_EQ(DDP_OK, ddp_network_interface_address_host(&message, 0, 0, &host));
    EXPECT_EQ(0xC0A80102u, host.address);
    EXPECT_EQ(DDP_ERR_ARGUMENT, ddp_network_interface_address(&message, 0, 1, &address));
    uint16_t family = 0;
    uint8_t dns[4];
    ASSERT_EQ(DDP_OK, ddp_network_dns_server(&message, 1, &family, dns));
    EXPECT_EQ("01 01 01 01", hexText(dns, 4));
    uint32_t dnsHost = 0;
    ASSERT_EQ(DDP_OK, ddp_network_dns_server_host(&message, 0, &family, &dnsHost));
    EXPECT_EQ(0x08080808u, dnsHost);
    EXPECT_EQ(DDP_ERR_ARGUMENT, ddp_network_dns_server(&message, 2, &family, dns));
    EXPECT_EQ(DDP_OK, ddp_network_dns_server(&message, 2, nullptr, dns));
    const char* name = nullptr;
    ASSERT_EQ(DDP_OK, ddp_network_domain(&message, 0, &name));
    EXPECT_STREQ("example.org", name);
    ASSERT_EQ(DDP_OK, ddp_network_domain(&message, 1, &name));
    EXPECT_EQ(nullptr, name);
    EXPECT_EQ(DDP_ERR_ARGUMENT, ddp_network_domain(&message, 2, &name));
}

TEST_F(NetworkBasic, RefusesRecordsOutsideTheMessage) {
    interfaces({hexBytes("00 1D C1 00 00 01")});
    open();
    DdpNetworkInterface interface;
    EXPECT_EQ(DDP_OK, ddp_network_interface(&message, 0, &interface));
    // Two interfaces claimed, one record's room: neither reads.
    reply.u16(16, 2);
    // Kept so that the true array offset can be put back below.
    const uint16_t first = loadBe16(reply.at(20));
    // The message length less 20 leaves room for one 20-byte record, while two need 40. The bounds
    // check covers the whole array, so index 0 fails too.
    reply.u16(20, static_cast<uint16_t>(loadBe16(reply.at(0)) - 20));
    open();
    EXPECT_EQ(DDP_ERR_MALFORMED, ddp_network_interface(&message, 0, &interface));
    EXPECT_EQ(DDP_ERR_MALFORMED, ddp_network_interface(&message, 1, &interface));
    // A declared size of 22 is checked as 24 a record, yet records lie 20 apart.
    reply.u16(16, 1);
    reply.u16(18, 22);
    reply.u16(20, first);
    open();
    ASSERT_EQ(DDP_OK, ddp_network_interface(&message, 0, &interface));
    EXPECT_EQ("00 1D C1 00 00 01", hexText(interface.mac, 6));
    // An address array past the end.
    reply.u16(first + 14, 200);
    open();
    DdpNetworkAddress address;
    // The address offset is checked when an address is read, not by open(), which still succeeds.
    EXPECT_EQ(DDP_ERR_MALFORMED, ddp_network_interface_address(&message, 0, 0, &address));
    EXPECT_EQ(DDP_ERR_ARGUMENT, ddp_network_interface(&message, 1, &interface));
    EXPECT_EQ(DDP_ERR_ARGUMENT, ddp_network_interface(nullptr, 0, &interface));

    // The item readers take only a NETWORK_BASIC message.
    DdpMessage other(DDP_OP_NETWORK_CONFIG, 1, 28);
    DdpMessageReader wrong;
    ASSERT_EQ(DDP_OK, ddp_packet_read_message(other.packet(), &wrong, 0));
    EXPECT_EQ(DDP_ERR_MALFORMED, ddp_network_interface(&wrong, 0, &interface));
    // Cutting at 28 removes the domain count and offset, so the fixed body is incomplete and the
    // read fails even with no outputs to store.
    reply.truncate(28);
    EXPECT_EQ(DDP_ERR_MALFORMED, ddp_network_basic_response_read(reply.packet(), 0, &message,
                                                                 nullptr, nullptr, nullptr));
}

TEST(DdpNetwork, ReadsConfigByItsValidBits) {
    DdpMessage config(DDP_OP_NETWORK_CONFIG, 2, 28);
    // Twenty bytes from offset 16: change flags, current mode, reboot mode and byte19, then
    // address, netmask, gateway and DNS server.
    config.bytes(16, hexBytes("81 02 03 44 C0 A8 01 09 FF FF FF 00 00 00 00 00 08 08 04 04"));
    config.string(36, "lan");

    config.u32(12, 0);
    DdpNetworkConfig out;
    // Marks that must survive the first read, since a clear mask bit leaves the matching output
    // field as it was.
    out.currentMode = 9;
    out.addresses.address[0] = 7;
    ASSERT_EQ(DDP_OK, ddp_network_config_read(config.packet(), 0, &out));
    EXPECT_EQ(0x81, out.changeFlags);
    EXPECT_EQ(0x44, out.byte19);
    EXPECT_EQ(9, out.currentMode);
    EXPECT_EQ(7, out.addresses.address[0]);
    EXPECT_EQ(nullptr, out.domain);

    config.u32(12, 0x7F);
    ASSERT_EQ(DDP_OK, ddp_network_config_read(config.packet(), 0, &out));
    EXPECT_EQ(2, out.currentMode);
    EXPECT_EQ(3, out.rebootMode);
    EXPECT_EQ("C0 A8 01 09", hexText(out.addresses.address, 4));
    EXPECT_EQ("00 00 00 00", hexText(out.addresses.gateway, 4));
    EXPECT_EQ("08 08 04 04", hexText(out.dns.address, 4));
    // The bytes set above hold no family for the server; the reader supplies the 2.
    EXPECT_EQ(2, out.dns.family);
    EXPECT_STREQ("lan", out.domain);

    // These two bits select the address and the DNS server. The netmask in the message is FF FF FF
    // 00, yet reads as 0 because it is not selected.
    config.u32(12, 0x24);
    DdpNetworkConfigHost host;
    ASSERT_EQ(DDP_OK, ddp_network_config_read_host(config.packet(), 0, &host));
    EXPECT_EQ(0xC0A80109u, host.addresses.address);
    EXPECT_EQ(0u, host.addresses.netmask);
    EXPECT_EQ(0x08080404u, host.dns.address);
    EXPECT_EQ(0, host.currentMode);

    // The 28-byte body runs to offset 40, so cutting at 36 takes away the domain offset and the
    // read fails.
    config.truncate(36);
    EXPECT_EQ(DDP_ERR_MALFORMED, ddp_network_config_read(config.packet(), 0, &out));
}

}  // namespace
