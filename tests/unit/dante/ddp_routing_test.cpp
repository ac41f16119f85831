/*
 * Checks the DDP routing code from both ends: request builders against exact message bytes, and
 * response readers against messages assembled in memory. Requests go through built(), which runs a
 * builder on a fresh packet and returns its result code with the hex text of the message.
 * Responses are laid out with DdpMessage by byte offset, so the tests can also write offsets,
 * counts and lengths that do not hold together. A reader first opens the packet and reports a
 * count; record, iterator and slot readers then take the opened message and an index. The failure
 * cases pin down which error code comes back.
 */
#include "dante/link/ddp_routing.h"

#include <gtest/gtest.h>

#include "dante/link/ddp_fields.h"
#include "dante/link/ddp_names.h"
#include "ddpmessage.h"

namespace {

// The expected text starts after the 8-byte packet header. Its first words are message length,
// opcode, a constant 4, body size and, at offset 8, the request id: "00 18 13 03 00 04 00 04 00
// 04" is a 24-byte message with opcode 0x1303, a 4-byte body and request id 4.
TEST(DdpRouting, BuildsGoldenRequests) {
    // Strings follow the entries and are padded to 4 bytes. The entry starts at 20 and ends at 28
    // (0x1C), where the channel name goes; its 9 characters and terminator take 12 bytes, so the
    // device name lands at 40 (0x28) and the message ends at 48 (0x30).
    const DdpRxSubscription subscribe{1, "LINE IN 1", "UltimoX"};
    // Two null names mean unsubscribe: the entry keeps its channel id, both string offsets are 0
    // and no string bytes follow, so the message is 28 bytes (0x1C).
    const DdpRxSubscription unsubscribe{2, nullptr, nullptr};
    const DdpChannelLabel labels[] = {{1, "Left"}, {2, ""}};
    const uint16_t slots[] = {1, 2};
    DdpFlowDescription flow;
    flow.flowId = 2;
    flow.name = "Tx Mcast Flow";
    flow.values16[0] = 24;
    flow.values16[1] = 32;
    // The channel ids land at offset 76 (0x4C), straight after the 12-byte header and 64-byte
    // body. The name follows at 80 (0x50) and takes 14 bytes with its terminator, padded to 16,
    // which gives the length 96 (0x60).
    ddp_flow_description_set_slots(&flow, 2, slots);
    struct Case {
        const char* what;
        std::pair<int, std::string> got;
        const char* message;
    } cases[] = {
        {"rx channel state of channels 1 to 2",
         built([](auto* w) { return ddp_routing_rx_chan_config_state_request(w, 4, 1, 2); }),
         "00 18 13 03 00 04 00 04 00 04 00 00 00 10 00 00 00 01 00 00 00 01 00 02"},
        {"subscribe",
         built([&](auto* w) { return ddp_routing_rx_subscribe_set_request(w, 3, 1, &subscribe); }),
         "00 30 13 09 00 04 00 08 00 03 00 00 00 01 00 08 00 14 00 00 00 01 00 00 00 1C 00 28 4C "
         "49 4E 45 20 49 4E 20 31 00 00 00 55 6C 74 69 6D 6F 58 00"},
        {"unsubscribe", built([&](auto* w) {
             return ddp_routing_rx_subscribe_set_request(w, 3, 1, &unsubscribe);
         }),
         "00 1C 13 09 00 04 00 08 00 03 00 00 00 01 00 08 00 14 00 00 00 02 00 00 00 00 00 00"},
        {"unsubscribe channels",
         built([](auto* w) { return ddp_routing_rx_unsub_chan_request(w, 16, 2, 2); }),
         "00 18 13 0A 00 04 00 04 00 10 00 00 00 10 00 00 00 01 00 00 00 02 00 02"},
        {"flow delete",
         built([](auto* w) { return ddp_routing_flow_delete_request(w, 5, 2, 2, 256); }),
         "00 18 13 10 00 04 00 04 00 05 00 00 00 10 01 00 00 01 00 00 00 02 00 02"},
        {"rx labels",
         built([&](auto* w) { return ddp_routing_rx_chan_label_set_request(w, 1, 2, labels); }),
         "00 24 13 0B 00 04 00 08 00 01 00 00 00 02 00 04 00 14 00 00 00 01 00 1C 00 02 00 00 4C "
         "65 66 74 00 00 00 00"},
        {"multicast tx flow",
         built([&](auto* w) { return ddp_routing_mcast_tx_flow_request(w, 4, &flow); }),
         "00 60 13 0D 00 04 00 40 00 04 00 00 00 40 00 02 00 50 00 00 00 00 00 00 00 00 00 00 00 "
         "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01 00 00 00 00 00 00 00 00 00 "
         "00 00 00 18 00 20 00 02 00 02 00 4C 00 00 00 00 00 00 00 01 00 02 54 78 20 4D 63 61 73 "
         "74 20 46 6C 6F 77 00 00 00"},
        {"performance", built([](auto* w) {
             // Times are written in thousandths, so 2 becomes 2000 (0x07D0). The second group
             // starts with 0, which drops its two nines: its eight bytes are zero and the word at
             // offset 12 is 1, with only the first group's bit set.
             return ddp_routing_performance_request(w, 7, {3, 5, 2}, {0, 9, 9});
         }),
         "00 20 13 02 00 04 00 14 00 07 00 00 00 01 00 08 00 03 00 05 00 00 07 D0 00 00 00 00 00 "
         "00 00 00"},
        {"ready state query", built([](auto* w) { return ddp_routing_ready_state_request(w, 8); }),
         "00 0C 13 01 00 04 00 00 00 08 00 00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DDP_OK, c.got.first) << c.what;
        EXPECT_EQ(c.message, c.got.second) << c.what;
    }
}

TEST(DdpRouting, RefusesArgumentsOutsideTheirSets) {
    // Channel numbers stay 32 bits wide up to the builder. Narrowed to 16 bits here, 0x10000 would
    // turn into 0 and the test could not tell the two apart.
    auto range = [](uint32_t first, uint32_t last) {
        return built([&](auto* w) {
                   return ddp_routing_rx_chan_config_state_request(w, 4, first, last);
               })
            .first;
    };
    // Takes the entry by value, so its address stays valid for the whole build call.
    auto subscribe = [](DdpRxSubscription entry) {
        return built([&](auto* w) { return ddp_routing_rx_subscribe_set_request(w, 3, 1, &entry); })
            .first;
    };
    // A flow whose slots were never set is refused with the no-space code, not the argument code
    // that the other refusals in this table give.
    DdpFlowDescription noSlots;
    noSlots.flowId = 2;
    const DdpChannelLabel wideLabel{0x10000, "x"};
    struct Case {
        const char* what;
        int got, expected;
    } cases[] = {
        {"reversed range", range(2, 1), DDP_ERR_ARGUMENT},
        {"first 0", range(0, 1), DDP_ERR_ARGUMENT},
        {"last 0", range(1, 0), DDP_ERR_ARGUMENT},
        {"channel 65535", range(1, 0xFFFF), DDP_OK},
        {"channel 65536 is not channel 0", range(1, 0x10000), DDP_ERR_ARGUMENT},
        {"channel name only", subscribe({1, "X", ""}), DDP_ERR_ARGUMENT},
        {"device name only", subscribe({1, nullptr, "D"}), DDP_ERR_ARGUMENT},
        {"rx channel 65536", subscribe({0x10000, "X", "D"}), DDP_ERR_ARGUMENT},
        {"no entries", built([](auto* w) {
                           return ddp_routing_rx_subscribe_set_request(w, 3, 0, nullptr);
                       }).first,
         DDP_ERR_ARGUMENT},
        {"no slots",
         built([&](auto* w) { return ddp_routing_mcast_tx_flow_request(w, 4, &noSlots); }).first,
         DDP_ERR_NO_SPACE},
        {"label of channel 65536", built([&](auto* w) {
                                       return ddp_routing_tx_chan_label_set_request(w, 1, 1,
                                                                                    &wideLabel);
                                   }).first,
         DDP_ERR_ARGUMENT},
        {"time beyond thousandths",
         built([](auto* w) {
             // 4294968 times 1000 is 4294968000, just above the 32-bit maximum of 4294967295;
             // 4294967 would be the largest time that still fits.
             return ddp_routing_performance_request(w, 7, {2, 0, 4294968}, {});
         }).first,
         DDP_ERR_ARGUMENT},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, c.got) << c.what;
    // A device name that does not fit leaves no offset to a lone channel name.
    Bytes small(64);
    // A 64-byte packet leaves 56 bytes for the message. The entry and channel name use 40, and the
    // device name needs 32 more with its terminator, so the build fails after the first string has
    // already found room.
    DdpPacketWriter writer;
    ASSERT_EQ(DDP_OK, ddp_packet_init_write(&writer, small.data(), small.size()));
    const DdpRxSubscription longDevice{1, "LINE IN 1", "a-device-name-that-does-not-fit"};
    EXPECT_EQ(DDP_ERR_NO_SPACE, ddp_routing_rx_subscribe_set_request(&writer, 3, 1, &longDevice));
    // Skips the 8-byte packet header; message offset 24 is the channel name field of the entry
    // that starts at 20. It has to be 0, or a failed build would leave half a subscription behind.
    EXPECT_EQ(0, loadBe16(small.data() + 8 + 24));
}

// A response of channel records built as a module would.
class RxChannels : public testing::Test {
protected:
    // The 4-byte body starts at offset 12 and holds the field that names the offset list. The list
    // is allocated before any record, since channel() enters its records in it.
    RxChannels() : reply(DDP_OP_ROUTING_RX_CHAN_CONFIG_STATE, 4, 4) {
        list = ddp_offset_list_alloc(&reply.message, reply.at(12), 4);
    }

    // A null name or label leaves that string out of the record. The check is an EXPECT because a
    // fatal assertion cannot be used in a function that returns a value.
    uint8_t* channel(uint16_t id, const char* name, const char* label) {
        uint8_t* record = ddp_add_rx_channel_record(&reply.message, list, id, name, label);
        EXPECT_NE(nullptr, record);
        return record;
    }
    // Turns a record pointer into the message offset that the field setters of DdpMessage expect.
    size_t offsetOf(const uint8_t* record) { return record - reply.message.message; }

    // Call this once the message is laid out: the packet length is taken from what the writer has
    // used at that moment. The returned count is the list's own, so a test can claim more records
    // than it added.
    uint16_t open() {
        uint16_t count = 0, requestId = 0;
        EXPECT_EQ(DDP_OK, ddp_routing_rx_chan_config_state_read(reply.packet(), 0, &message,
                                                                &requestId, nullptr, &count));
        EXPECT_EQ(4, requestId);
        return count;
    }

    DdpMessage reply;
    // Points into the buffer of reply, which is never resized here, so it stays valid for the life
    // of the fixture.
    uint8_t* list = nullptr;
    // Filled by open(); the record and iterator readers work on it afterwards.
    DdpMessageReader message;
};

TEST_F(RxChannels, ReadsRecordsWithTheirSubscriptionsAndFormats) {
    uint16_t format = 0;
    addSubscribedChannel(reply, list, &format);
    const size_t second = offsetOf(channel(2, "same", "same"));
    const size_t third = offsetOf(channel(3, nullptr, nullptr));
    // Offset 22 of a record is the subscribed device and offset 20 the subscribed channel. Setting
    // just the device shows that the two are read independently.
    reply.string(third + 22, "D");

    ASSERT_EQ(3, open());
    DdpRxChannel rx;
    ASSERT_EQ(DDP_OK, ddp_rx_channel_record(&message, 0, &rx));
    EXPECT_EQ(1, rx.channelId);
    EXPECT_STREQ("ch1", rx.name);
    EXPECT_STREQ("Left", rx.label);
    EXPECT_EQ(0x0102, rx.flags);
    EXPECT_EQ(9, rx.status);
    EXPECT_STREQ("X", rx.subscribedChannel);
    EXPECT_STREQ("D", rx.subscribedDevice);
    EXPECT_EQ(3, rx.flowId);
    EXPECT_EQ(1, rx.slotId);
    EXPECT_EQ(24, rx.format.encoding);
    EXPECT_EQ(48000u, rx.format.sampleRate);
    EXPECT_EQ(1, rx.format.pcmMap);
    EXPECT_EQ(2, rx.format.customEncodingCount);
    uint16_t encoding = 0;
    ASSERT_EQ(DDP_OK, ddp_rx_channel_custom_encoding(&message, 0, 1, &encoding));
    EXPECT_EQ(0x20, encoding);
    // Two encodings exist, so index 2 is a bad argument. The next check asks for channel 2, which
    // has no format sub-record, and gets "missing" instead.
    EXPECT_EQ(DDP_ERR_ARGUMENT, ddp_rx_channel_custom_encoding(&message, 0, 2, &encoding));
    EXPECT_EQ(DDP_ERR_MISSING, ddp_rx_channel_custom_encoding(&message, 1, 0, &encoding));

    ASSERT_EQ(DDP_OK, ddp_rx_channel_record(&message, 1, &rx));
    // Offsets 4 and 12 of a record name its name and its label. With equal texts both point at one
    // heap string.
    EXPECT_EQ(loadBe16(reply.at(second + 4)), loadBe16(reply.at(second + 12)));
    EXPECT_STREQ("same", rx.label);
    EXPECT_EQ(nullptr, rx.subscribedChannel);
    // Without a format sub-record the record still reads; its format fields come back as zero,
    // even though rx last held the 48 kHz format of channel 1.
    EXPECT_EQ(0u, rx.format.sampleRate);
    EXPECT_EQ(0, rx.format.customEncodingCount);
    ASSERT_EQ(DDP_OK, ddp_rx_channel_record(&message, 2, &rx));
    EXPECT_EQ(nullptr, rx.name);
    EXPECT_STREQ("D", rx.subscribedDevice);
    EXPECT_EQ(DDP_ERR_ARGUMENT, ddp_rx_channel_record(&message, 3, &rx));
    EXPECT_EQ(DDP_ERR_ARGUMENT, ddp_rx_channel_record(&message, 0, nullptr));

    DdpChannelIter iter;
    ASSERT_EQ(DDP_OK, ddp_routing_rx_channel_iter(&message, 2, &iter));
    EXPECT_EQ(2, iter.index);
    EXPECT_STREQ("D", iter.subscribedDevice);
    // The general iterator leaves the subscription out even for a subscribed channel, and clears
    // the "D" that the rx iterator left in the same struct. Past the last record it reports the
    // end, where the record reader reports a bad argument.
    ASSERT_EQ(DDP_OK, ddp_routing_channel_iter(&message, 0, &iter));
    EXPECT_STREQ("ch1", iter.name);
    EXPECT_NE(nullptr, iter.format);
    EXPECT_EQ(nullptr, iter.subscribedDevice);
    EXPECT_EQ(DDP_ERR_END, ddp_routing_channel_iter(&message, 3, &iter));
}

TEST_F(RxChannels, RefusesRecordsAndFormatsOutsideTheMessage) {
    const size_t first = offsetOf(channel(1, "a", nullptr));
    channel(2, "b", nullptr);
    // A third entry naming a record that runs past the message end.
    storeBe16(list, 3);
    // The word at message offset 0 is the message length, so this record would begin 8 bytes
    // before the end, too few for the fields a channel record holds.
    storeBe16(list + 8, static_cast<uint16_t>(loadBe16(reply.at(0)) - 8));
    // A format offset past the end, and a custom encoding array that is not there.
    reply.u16(first + 6, 0x7F0);
    ASSERT_EQ(3, open());
    DdpRxChannel rx;
    // A bad format offset does not spoil the record: its name is still read and the format stays
    // zero. Asking for a custom encoding is what reports the format as missing.
    ASSERT_EQ(DDP_OK, ddp_rx_channel_record(&message, 0, &rx));
    EXPECT_EQ(0, rx.format.encoding);
    EXPECT_STREQ("a", rx.name);
    // The null output pointer is reported ahead of the missing format.
    EXPECT_EQ(DDP_ERR_ARGUMENT, ddp_rx_channel_custom_encoding(&message, 0, 0, nullptr));
    uint16_t encoding;
    EXPECT_EQ(DDP_ERR_MISSING, ddp_rx_channel_custom_encoding(&message, 0, 0, &encoding));
    EXPECT_EQ(DDP_OK, ddp_rx_channel_record(&message, 1, &rx));
    EXPECT_EQ(DDP_ERR_MISSING, ddp_rx_channel_record(&message, 2, &rx));
    DdpChannelIter iter;
    // The record reader calls this same entry missing, while the iterator calls it malformed;
    // callers that tell codes apart depend on the difference.
    EXPECT_EQ(DDP_ERR_MALFORMED, ddp_routing_channel_iter(&message, 2, &iter));
    // A list that does not resolve, and a message without a body.
    reply.u16(12, 0x7F0);
    uint16_t count;
    EXPECT_EQ(DDP_ERR_LIMIT, ddp_routing_rx_chan_config_state_read(reply.packet(), 0, &message,
                                                                   nullptr, nullptr, &count));
    DdpMessage bare(DDP_OP_ROUTING_RX_CHAN_CONFIG_STATE, 4, 0);
    // Makes the message 16 bytes long, so bytes do exist at offset 12. The refusal therefore comes
    // from the declared body size of 0, not from the length.
    bare.item(4);
    EXPECT_EQ(DDP_ERR_ARGUMENT, ddp_routing_rx_chan_config_state_read(bare.packet(), 0, &message,
                                                                      nullptr, nullptr, &count));
}

TEST(DdpRouting, ReadsFlowsWithSlotsAndAddresses) {
    DdpMessage reply(DDP_OP_ROUTING_TX_FLOW_CONFIG_STATE, 9, 4);
    uint8_t* list = ddp_offset_list_alloc(&reply.message, reply.at(12), 1);
    uint8_t* record = ddp_add_flow_record(&reply.message, list, 2, "flow");
    ASSERT_NE(nullptr, record);
    const size_t at = record - reply.message.message;
    reply.u16(at + 6, 0x0A0B);
    reply.string(at + 22, "second");
    reply.bytes(at + 24, hexBytes("01 02 03 04 05 06 07 08"));
    reply.u8(at + 36, 1);
    // Thousandths on the wire: 5000 is read back as 5, by both the tx and the rx flow reader.
    reply.u32(at + 44, 5000);
    DdpValueListBuilder slots;
    ASSERT_EQ(DDP_OK, ddp_value_list_begin(&reply.message, &slots, reply.at(at + 52), 2));
    // A slot with one channel holds its id directly in the entry. The second slot has two, so its
    // entry refers to a separate list, which ddp_value_list_set returns for filling.
    storeBe16(slots.entries, 7);
    uint8_t* channels = ddp_value_list_set(&slots, 1, 2);
    ASSERT_NE(nullptr, channels);
    storeBe16(channels, 1);
    storeBe16(channels + 2, 2);
    reply.u16(at + 58, 1);
    reply.u16(at + 60, 8);
    // Port and address share the 8-byte item: bytes 2 and 3 are the port, 0x2328 or 9000, and the
    // last four are the address.
    reply.item(8, hexBytes("00 00 23 28 EF FE 32 7B"), at + 62);

    DdpMessageReader message;
    uint16_t count = 0;
    ASSERT_EQ(DDP_OK, ddp_routing_tx_flow_config_state_read(reply.packet(), 0, &message, nullptr,
                                                            nullptr, &count));
    ASSERT_EQ(1, count);
    DdpTxFlow flow;
    ASSERT_EQ(DDP_OK, ddp_tx_flow_record(&message, 0, &flow));
    EXPECT_EQ(2, flow.flowId);
    EXPECT_STREQ("flow", flow.name);
    EXPECT_EQ(0x0A0B, flow.values16[0]);
    EXPECT_STREQ("second", flow.secondName);
    EXPECT_EQ("01 02 03 04 05 06 07 08", hexText(flow.raw24, 8));
    EXPECT_EQ(1, flow.byte36);
    EXPECT_EQ(5u, flow.time);
    EXPECT_EQ(2, flow.slotCount);
    EXPECT_EQ(1, flow.addressCount);
    uint16_t n = 0;
    ASSERT_EQ(DDP_OK, ddp_flow_slot_channel_count(&message, 0, 0, &n));
    EXPECT_EQ(1, n);
    uint16_t ids[2] = {};
    ASSERT_EQ(DDP_OK, ddp_flow_slot_channels(&message, 0, 1, ids, 2, &n));
    EXPECT_EQ(2, n);
    EXPECT_EQ(2, ids[1]);
    // Room for one id is too little for a slot of two, which is a limit error, not a shortened
    // list.
    EXPECT_EQ(DDP_ERR_LIMIT, ddp_flow_slot_channels(&message, 0, 1, ids, 1, &n));
    EXPECT_EQ(DDP_ERR_ARGUMENT, ddp_flow_slot_channels(&message, 0, 2, ids, 2, &n));
    uint16_t values[2] = {};
    ASSERT_EQ(DDP_OK, ddp_flow_slot_values(&message, 0, values, 2, &n));
    EXPECT_EQ(7, values[0]);
    // The top bit marks an entry that refers to a list; the plain 7 of the first slot has it
    // clear.
    EXPECT_EQ(0x8000, values[1] & 0x8000);
    uint32_t address = 0;
    uint16_t port = 0;
    ASSERT_EQ(DDP_OK, ddp_flow_address_host(&message, 0, 0, &address, &port));
    EXPECT_EQ(0xEFFE327Bu, address);
    EXPECT_EQ(9000, port);
    EXPECT_EQ(DDP_ERR_ARGUMENT, ddp_flow_address(&message, 0, 1, nullptr, nullptr));
    DdpRxFlow rx;
    ASSERT_EQ(DDP_OK, ddp_rx_flow_record(&message, 0, &rx));
    EXPECT_EQ(5u, rx.time);

    DdpFlowIter iter;
    ASSERT_EQ(DDP_OK, ddp_routing_flow_iter_values(&message, 0, &iter));
    EXPECT_EQ(2, iter.slotCount);
    EXPECT_EQ(1, iter.addressCount);
    ASSERT_EQ(DDP_OK, ddp_routing_flow_iter(&message, 0, &iter));
    EXPECT_NE(nullptr, iter.slots);

    // A slot list that runs past the message: read as malformed, nothing copied.
    storeBe16(channels - 2, 0x7FF);
    ASSERT_EQ(DDP_OK, ddp_routing_tx_flow_config_state_read(reply.packet(), 0, &message, nullptr,
                                                            nullptr, &count));
    ids[0] = 0xAAAA;
    EXPECT_EQ(DDP_ERR_MALFORMED, ddp_flow_slot_channels(&message, 0, 1, ids, 2, &n));
    EXPECT_EQ(0xAAAA, ids[0]);
    // Slots of another element size.
    reply.u16(at + 54, 4);
    ASSERT_EQ(DDP_OK, ddp_routing_tx_flow_config_state_read(reply.packet(), 0, &message, nullptr,
                                                            nullptr, &count));
    EXPECT_EQ(DDP_ERR_MALFORMED, ddp_flow_slot_channel_count(&message, 0, 0, &n));
}

TEST(DdpRouting, ReadsStatusEntriesAndSmallAnswers) {
    DdpMessage status(DDP_OP_ROUTING_RX_CHAN_STATUS, 3, 8);
    // Claims three entries while the item below holds two of 8 bytes. Index 2 is then within the
    // count but past the message end, hence malformed, while index 3 is beyond the count and a bad
    // argument.
    status.u16(12, 3);
    status.u16(16, status.item(16, hexBytes("00 01 00 09 0A 0B 00 00 00 02 00 08 0C 0D 00 00")));
    DdpMessageReader message;
    DdpStatusView view;
    ASSERT_EQ(DDP_OK, ddp_routing_rx_chan_status_read(status.packet(), 0, &message, nullptr,
                                                      nullptr, &view));
    uint16_t id = 0, state = 0;
    uint8_t b4 = 0, b5 = 0;
    ASSERT_EQ(DDP_OK, ddp_routing_status_entry(&view, 1, &id, &state, &b4, &b5));
    EXPECT_EQ(2, id);
    EXPECT_EQ(8, state);
    EXPECT_EQ(0x0D, b5);
    EXPECT_EQ(DDP_ERR_MALFORMED, ddp_routing_status_entry(&view, 2, &id, &state, &b4, &b5));
    EXPECT_EQ(DDP_ERR_ARGUMENT, ddp_routing_status_entry(&view, 3, &id, &state, &b4, &b5));
    // An entries offset of 0 stands for no entry array, so even index 0 is missing.
    view.entriesOffset = 0;
    EXPECT_EQ(DDP_ERR_MISSING, ddp_routing_status_entry(&view, 0, &id, &state, &b4, &b5));

    DdpMessage performance(DDP_OP_ROUTING_PERFORMANCE_CONFIG, 7, 20);
    // The first word is a bit per group. With 2 only the second group counts, so the first reads
    // flags 0 although its bytes hold 3; the second has value 6 and time 3000 thousandths, read as
    // 3.
    performance.bytes(12, hexBytes("00 02 00 08 00 03 00 05 00 00 07 D0 00 03 00 06 00 00 0B B8"));
    DdpRoutingPerformance perf;
    ASSERT_EQ(DDP_OK, ddp_routing_performance_read(performance.packet(), 0, &perf));
    EXPECT_EQ(0, perf.groups[0].flags);
    EXPECT_EQ(6, perf.groups[1].value);
    EXPECT_EQ(3u, perf.groups[1].time);

    DdpMessage basic(DDP_OP_ROUTING_BASIC, 1, 56);
    // The values repeat the decimal digits of their offsets, 0x5858 at 58 and 0x65 at 65, so a
    // reader that picks a neighbouring field shows up at once.
    basic.u16(58, 0x5858);
    basic.u32(32, 0x32323232);
    basic.u8(65, 0x65);
    DdpRoutingBasic routing;
    ASSERT_EQ(DDP_OK, ddp_routing_basic_read(basic.packet(), 0, &routing));
    EXPECT_EQ(0x5858, routing.values16[13]);
    EXPECT_EQ(0x32323232u, routing.values32[1]);
    EXPECT_EQ(0x65, routing.bytes[5]);
    // Cuts the message from 68 bytes to 64, which puts the byte at offset 65 outside it.
    basic.truncate(64);
    EXPECT_EQ(DDP_ERR_MALFORMED, ddp_routing_basic_read(basic.packet(), 0, &routing));

    DdpMessage unsub(DDP_OP_ROUTING_RX_UNSUB_CHAN, 16, 0);
    uint16_t requestId = 0;
    // An answer without a body is enough here, and the last output may be null. The flow delete
    // and ready state readers refuse the same packet.
    EXPECT_EQ(DDP_OK, ddp_routing_rx_unsub_chan_read(unsub.packet(), 0, &requestId, nullptr));
    EXPECT_EQ(16, requestId);
    EXPECT_EQ(DDP_ERR_MALFORMED, ddp_routing_flow_delete_read(unsub.packet(), 0, nullptr, nullptr));
    DdpRoutingReadyState ready;
    EXPECT_EQ(DDP_ERR_MALFORMED, ddp_routing_ready_state_read(unsub.packet(), 0, &ready));
}

}  // namespace
