// Responses whose counts, sizes or offsets point outside their message, and arrays of nothing,
// read from a copy of exactly the packet's size: a read past it is caught by the sanitizer.
#include <functional>

#include <gtest/gtest.h>

#include "dante/link/ddp_clock.h"
#include "dante/link/ddp_device.h"
#include "dante/link/ddp_fields.h"
#include "dante/link/ddp_names.h"
#include "dante/link/ddp_network.h"
#include "dante/link/ddp_routing.h"
#include "ddpmessage.h"

namespace {

using Read = std::function<int(const DdpPacketReader*)>;

// Runs the summary reader first, since the item readers need the DdpMessageReader it fills. Its
// optional outputs are null here. If the summary is refused, that status is returned and the item
// is not tried, so the table sees one result either way.
int networkItem(const DdpPacketReader* packet, std::function<int(DdpMessageReader*)> item) {
    DdpMessageReader message;
    const int result =
        ddp_network_basic_response_read(packet, 0, &message, nullptr, nullptr, nullptr);
    return result == DDP_OK ? item(&message) : result;
}

// Same two steps for a receive channel record: the state message is read first, then the record at
// the index. The count is received but not consulted, so the index check is left to
// ddp_rx_channel_record.
int rxRecord(const DdpPacketReader* packet, size_t index) {
    DdpMessageReader message;
    uint16_t count = 0;
    const int result =
        ddp_routing_rx_chan_config_state_read(packet, 0, &message, nullptr, nullptr, &count);
    DdpRxChannel channel;
    return result == DDP_OK ? ddp_rx_channel_record(&message, index, &channel) : result;
}

TEST(DdpHostile, RefusesWhatPointsOutsideTheMessage) {
    // Each case names a message, fills in the misleading fields and reads one item back. Fields
    // that build does not set are taken to be 0, which is how the empty lists come about. The
    // expected codes tell apart a list that overruns (MALFORMED), an index into nothing
    // (ARGUMENT), a record that cannot be read (MISSING) and a record list that cannot (LIMIT).
    struct Case {
        const char* what;
        uint16_t opcode;
        size_t body;
        std::function<void(DdpMessage&)> build;
        Read read;
        int expected;
    } cases[] = {
        {"interfaces past the end", DDP_OP_NETWORK_BASIC, 20,
         [](DdpMessage& m) {
             // Three interfaces of 20 bytes need 60, but the item holds 20. Index 0 would fit by
             // itself and must still be refused.
             m.u16(16, 3);
             m.u16(18, 20);
             m.u16(20, m.item(20));
         },
         [](auto* p) {
             return networkItem(p, [](auto* m) {
                 DdpNetworkInterface interface;
                 return ddp_network_interface(m, 0, &interface);
             });
         },
         DDP_ERR_MALFORMED},
        {"interfaces counted to wrap 16 bits", DDP_OP_NETWORK_BASIC, 20,
         [](DdpMessage& m) {
             // 0x4000 x 4 is 0x10000, which is 0 when cut to 16 bits. A reader multiplying in that
             // width would find that the list fits, so the product has to be kept wider.
             m.u16(16, 0x4000);
             m.u16(18, 4);
             m.u16(20, m.item(20));
         },
         [](auto* p) {
             return networkItem(p, [](auto* m) {
                 DdpNetworkInterface interface;
                 return ddp_network_interface(m, 0, &interface);
             });
         },
         DDP_ERR_MALFORMED},
        {"interfaces of size 0", DDP_OP_NETWORK_BASIC, 20,
         [](DdpMessage& m) {
             // The size at 18 stays 0. A record of no bytes would fit anywhere, so the size needs
             // a check besides the one on the total; the result is ARGUMENT.
             m.u16(16, 1);
             m.u16(20, m.item(20));
         },
         [](auto* p) {
             return networkItem(p, [](auto* m) {
                 DdpNetworkInterface interface;
                 return ddp_network_interface(m, 0, &interface);
             });
         },
         DDP_ERR_ARGUMENT},
        {"no interfaces", DDP_OP_NETWORK_BASIC, 20, [](DdpMessage&) {},
         [](auto* p) {
             return networkItem(p, [](auto* m) {
                 // No field was set: the count is 0, so index 0 is already out of range.
                 DdpNetworkInterface interface;
                 return ddp_network_interface(m, 0, &interface);
             });
         },
         DDP_ERR_ARGUMENT},
        {"DNS servers past the end", DDP_OP_NETWORK_BASIC, 20,
         [](DdpMessage& m) {
             // Two servers of 8 bytes need 16, twice what the item provides.
             m.u16(22, 2);
             m.u16(24, 8);
             m.u16(26, m.item(8));
         },
         [](auto* p) {
             return networkItem(p, [](auto* m) {
                 uint16_t family;
                 uint8_t address[4];
                 return ddp_network_dns_server(m, 0, &family, address);
             });
         },
         DDP_ERR_MALFORMED},
        {"domain entries past the end", DDP_OP_NETWORK_BASIC, 20,
         [](DdpMessage& m) {
             m.u16(28, 3);
             // The word at offset 0 is the message length, so the list starts 4 bytes before the
             // end. Three entries do not fit there, even at 2 bytes each.
             m.u16(30, static_cast<uint16_t>(loadBe16(m.at(0)) - 4));
         },
         [](auto* p) {
             return networkItem(p, [](auto* m) {
                 const char* name;
                 return ddp_network_domain(m, 0, &name);
             });
         },
         DDP_ERR_MALFORMED},
        {"a record past the end", DDP_OP_ROUTING_RX_CHAN_CONFIG_STATE, 4,
         [](DdpMessage& m) {
             const uint16_t list = m.item(8, hexBytes("00 01 00 01"));
             m.u16(12, list);
             // The record offset points to its own position, 4 bytes before the end of the
             // message. It lies inside, but a whole record does not fit behind it.
             m.u16(list + 4, static_cast<uint16_t>(list + 4));
         },
         [](auto* p) { return rxRecord(p, 0); }, DDP_ERR_MISSING},
        {"a record list of nothing", DDP_OP_ROUTING_RX_CHAN_CONFIG_STATE, 4,
         [](DdpMessage& m) { m.u16(12, m.item(8)); }, [](auto* p) { return rxRecord(p, 0); },
         DDP_ERR_ARGUMENT},
        {"a record list past the end", DDP_OP_ROUTING_RX_CHAN_CONFIG_STATE, 4,
         [](DdpMessage& m) { m.u16(12, static_cast<uint16_t>(loadBe16(m.at(0)) - 2)); },
         [](auto* p) { return rxRecord(p, 0); }, DDP_ERR_LIMIT},
        {"switch ports past the end", DDP_OP_DEVICE_SWITCH_STATUS, 8,
         [](DdpMessage& m) {
             // Two ports of 12 bytes need 24 and the item has 12, so port 0 is refused along with
             // port 1.
             m.u8(14, 2);
             m.u8(15, 12);
             m.u16(16, m.item(12));
         },
         [](auto* p) {
             DdpMessageReader message;
             DdpSwitchPort port;
             const int result = ddp_device_switch_status_read(p, 0, &message, nullptr);
             return result ? result : ddp_device_switch_port(&message, 0, &port);
         },
         DDP_ERR_MALFORMED},
        {"clock entries of nothing", DDP_OP_CLOCK_CONFIG, 20,
         [](DdpMessage& m) {
             // Offset and size are valid, but the count at 20 stays 0, so there is no entry 0.
             m.u16(22, m.item(4));
             m.u16(24, 4);
         },
         [](auto* p) {
             DdpMessageReader message;
             DdpClockConfigEntry entry;
             const int result =
                 ddp_clock_config_read(p, 0, &message, nullptr, nullptr, nullptr, nullptr);
             return result ? result : ddp_clock_config_entry(&message, 0, &entry);
         },
         DDP_ERR_ARGUMENT},
        {"status entries past the end", DDP_OP_ROUTING_RX_FLOW_STATUS, 8,
         [](DdpMessage& m) {
             // Two entries are declared over an 8-byte item, and the second one is asked for,
             // which is where the data runs out.
             m.u16(12, 2);
             m.u16(16, m.item(8));
         },
         [](auto* p) {
             DdpMessageReader message;
             DdpStatusView view;
             const int result =
                 ddp_routing_rx_flow_status_read(p, 0, &message, nullptr, nullptr, &view);
             return result ? result
                           : ddp_routing_status_entry(&view, 1, nullptr, nullptr, nullptr, nullptr);
         },
         DDP_ERR_MALFORMED},
    };
    for (const auto& c : cases) {
        DdpMessage reply(c.opcode, 1, c.body);
        // Has to run before the copy, because adding items moves writer.used, the end of the
        // packet.
        c.build(reply);
        // The reader works on this copy through a pointer, so it must live until the read has
        // returned. Its allocation ends where the packet does, while the buffer of the helper may
        // go on.
        const Bytes exact(reply.buffer.begin(), reply.buffer.begin() + reply.writer.used);
        DdpPacketReader packet;
        ASSERT_EQ(DDP_OK, ddp_packet_init_read(&packet, exact.data(), exact.size())) << c.what;
        EXPECT_EQ(c.expected, c.read(&packet)) << c.what;
    }
}

TEST(DdpHostile, HandsOutNoStringThatRunsPastTheMessage) {
    DdpMessage identity(DDP_OP_DEVICE_IDENTITY, 0, 20);
    identity.string(24, "default");
    // The last heap bytes without a terminator, and offsets into the header and past the end.
    const uint16_t unterminated = identity.item(4, hexBytes("41 42 43 44"));
    // These four letters must stay the last item: a later string would put a zero byte behind
    // them, and the search for a terminator would then succeed.
    identity.u16(26, unterminated);
    // Offset 4 is inside the message but within its 12 header bytes, where no string can be.
    identity.u16(28, 4);
    // Far beyond the end, and so close to 0xFFFF that adding a few bytes in 16 bits would wrap to
    // a small offset.
    identity.u16(30, 0xFFFC);
    const Bytes exact(identity.buffer.begin(), identity.buffer.begin() + identity.writer.used);
    DdpPacketReader packet;
    ASSERT_EQ(DDP_OK, ddp_packet_init_read(&packet, exact.data(), exact.size()));
    DdpDeviceIdentity out;
    // Three bad offsets do not fail the message: the call succeeds, the valid name is returned and
    // the others become null. Callers must therefore check each string before using it.
    ASSERT_EQ(DDP_OK, ddp_device_identity_response_read(&packet, 0, &out));
    EXPECT_STREQ("default", out.defaultName);
    EXPECT_EQ(nullptr, out.friendlyName);
    EXPECT_EQ(nullptr, out.domain);
    EXPECT_EQ(nullptr, out.advertisedName);
}

}  // namespace
