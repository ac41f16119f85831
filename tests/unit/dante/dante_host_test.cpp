/*
 * Runs the host side of the UHIP link against a fake port and checks the frames it writes, the
 * text it prints and the state it ends in. A test raises pending bits or queues subscriptions,
 * puts incoming frames in port.reads, makes passes of the link loop and then takes the sent
 * packets from the port. The link's state is global and outlives a fixture, so SetUp has to bring
 * it to idle with nothing queued. Time moves only when a test sets port.now. Receiving is the last
 * step of a pass, so what a packet releases is normally sent in the pass after it.
 */
#include "dante/link/dante_host.h"

#include <gtest/gtest.h>

#include "dante/link/bigendian.h"
#include "dante/link/cobs.h"
#include "dante/link/ddp_names.h"
#include "dante/link/uhip_frame.h"
#include "dante/link/uhip_hostcpu.h"
#include "fakehostport.h"

namespace {

// The total length, 12, is in bytes 2 and 3, the packet type 1 in byte 4 and the control type 1,
// an acknowledgement, in byte 8. The error and unknown control packets further down differ from it
// in byte 8 alone.
const Bytes kAck = hexBytes("01 00 00 0C 01 00 00 08 01 00 00 00");
// The block header that precedes the DDP messages in a packet. Its second word, 0x0001, is the
// opcode the receiver insists on.
const char kDdpHeader[] = "00 08 00 01 10 00 03 00";

// The encoder starts at offset 1 and may not use the last byte, which keeps room at both ends of
// the frame. The 64 spare bytes cover the COBS overhead and the padding. uhip_frame_pad returns
// the final length, and the buffer is cut to that.
Bytes framed(const Bytes& packet) {
    Bytes frame(packet.size() + 64);
    const size_t k = cobs_encode(packet.data(), packet.size(), frame.data() + 1, frame.size() - 2);
    frame.resize(uhip_frame_pad(frame.data(), k, frame.size()));
    return frame;
}

// A UHIP packet of type 5 around a DDP packet.
Bytes uhipDdp(const Bytes& ddp) {
    // The length is left zero and filled in once the whole packet is there, since it counts the 8
    // header bytes too. With the 8-byte block header and one 12-byte message it is 28.
    Bytes packet = hexBytes("01 00 00 00 05 00 00 08") + ddp;
    storeBe16(packet.data() + 2, static_cast<uint16_t>(packet.size()));
    return packet;
}

// The opcode and request id of the first DDP message of a UHIP packet of type 5.
std::pair<int, int> request(const Bytes& packet) {
    // The first message starts at byte 16, after 8 bytes of UHIP header and 8 of block header. Its
    // opcode is 2 bytes in and its request id 8 bytes in, hence 18 and 24. Its own 12-byte header
    // ends at 28, so a shorter packet cannot hold one. Such a packet, or one of another type,
    // gives -1 for both.
    if (packet.size() < 28 || packet[4] != 5)
        return {-1, -1};
    return {loadBe16(&packet[18]), loadBe16(&packet[24])};
}

class DanteHost : public testing::Test {
protected:
    // The port comes first because sendQueued already writes through it. The receive buffer is
    // cleared so that half a frame from an earlier test cannot join this test's first one.
    void SetUp() override {
        attachFakePort(port);
        sendQueued();
        dante_host_rx_buffer_clear();
        dante_host_set_tx_state(kDanteTxIdle);
    }
    void TearDown() override {
        dante_host_tx_reset();
        // The port is a member and is destroyed with the fixture, so the transport is detached
        // before that.
        uhip_hostcpu_transport_init(nullptr);
    }

    // Sends the subscriptions that wait (an earlier test's too): none is left queued.
    void sendQueued() {
        testing::internal::CaptureStdout();
        // The reset drops the pending bits but not the queued subscriptions, so the subscribe bit
        // is raised again by hand. It clears once the queue is empty, which ends the loop. Each
        // request sent leaves the link awaiting an acknowledgement that never comes here, so idle
        // is forced on every turn.
        dante_host_tx_reset();
        dante_host_set_pending(danteBit(kDanteSubscribeBit));
        while (dante_host_is_pending(danteBit(kDanteSubscribeBit))) {
            dante_host_set_tx_state(kDanteTxIdle);
            dante_host_process_tx();
        }
        testing::internal::GetCapturedStdout();
        dante_host_tx_reset();
        port.writes.clear();
    }

    // One pass of the link loop; what it printed.
    std::string pass() {
        testing::internal::CaptureStdout();
        // The timers run first so that a wait which has just expired frees the link for a request
        // in the same pass.
        dante_host_process_timers();
        dante_host_process_tx();
        dante_host_process_rx();
        return testing::internal::GetCapturedStdout();
    }

    // The module sends these packets, each in its frame.
    void receive(const std::vector<Bytes>& packets) {
        // All the frames are joined into one read, so the receiver has to split them itself.
        // Nothing is handled until the next receive step.
        Bytes stream;
        for (const Bytes& packet : packets)
            stream = stream + framed(packet);
        port.reads.push_back(stream);
    }

    void setMac() { port.state.setMacAddress({0x02, 0x00, 0x00, 0x0A, 0x0B, 0x0C}); }

    FakeHostPort port;
};

TEST_F(DanteHost, EachPendingBitSendsItsRequest) {
    // A row with -1 is a UHIP packet of another type, without a DDP message. Request ids are not
    // unique per bit: bits 6 and 7 both use 4, and bit 19 uses 0.
    struct Case {
        int bit;
        int uhipType;
        int opcode;
        int requestId;
    };
    const Case cases[] = {
        {1, 2, -1, -1},      {2, 3, -1, -1},      {3, 5, 0x1100, 1},   {4, 5, 0x1101, 2},
        {5, 5, 0x1309, 3},   {6, 5, 0x1303, 4},   {7, 5, 0x130D, 4},   {8, 5, 0x1310, 5},
        {9, 5, 0x1003, 6},   {10, 5, 0x1401, 7},  {11, 5, 0x1202, 8},  {12, 5, 0x1008, 9},
        {13, 5, 0x1009, 10}, {14, 5, 0x100B, 11}, {15, 5, 0x1404, 12}, {16, 5, 0x1010, 13},
        {17, 5, 0x1011, 14}, {18, 5, 0x1001, 15}, {19, 5, 0x1006, 0},  {20, 5, 0x130A, 16},
    };
    setMac();
    // The unsubscribe request names the channel of the latest subscription change.
    ASSERT_EQ(DanteQueueResult::kQueued, dante_host_unsubscribe(2));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bit);
        // The previous row left its request unacknowledged, which would block this one. The reset
        // also drops the subscribe bit raised by the unsubscribe above, so exactly one bit is
        // pending.
        dante_host_tx_reset();
        dante_host_set_tx_state(kDanteTxIdle);
        dante_host_set_pending(danteBit(c.bit));
        pass();
        // Taking the packets also empties the port's list, which is why each row can expect
        // exactly one.
        const std::vector<Bytes> packets = port.packets();
        ASSERT_EQ(1u, packets.size());
        EXPECT_EQ(c.uhipType, packets[0][4]);
        EXPECT_EQ(std::make_pair(c.opcode, c.requestId), request(packets[0]));
        EXPECT_FALSE(dante_host_is_pending(danteBit(c.bit)));
        EXPECT_EQ(kDanteTxAwaitingAck, dante_host_get_tx_state());
    }
    // The bridge tests carry 21 bytes of payload.
    dante_host_set_tx_state(kDanteTxIdle);
    dante_host_set_pending(danteBit(1));
    pass();
    EXPECT_EQ(33u, port.packets()[0].size());
}

TEST_F(DanteHost, OneRequestInFlightGivenUpAfterTwoPeriodsAndTheNameWaitsForTheMac) {
    dante_host_start();
    EXPECT_EQ("Sending DDP network basic request to query network interface\n", pass());
    std::vector<Bytes> sent = port.packets();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(std::make_pair(0x1100, 1), request(sent[0]));

    // Nothing more while the acknowledgement is awaited: two periods of 1000 ms.
    for (int now : {999, 1000, 1999}) {
        port.now = now;
        EXPECT_EQ("", pass());
        EXPECT_TRUE(port.packets().empty()) << now;
    }
    EXPECT_EQ(kDanteTxSecondWait, dante_host_get_tx_state());
    // At 2000 the request is given up, not repeated, and the next pending one goes out in the same
    // pass. The two periods together count as one timeout.
    port.now = 2000;
    pass();
    sent = port.packets();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(std::make_pair(0x1303, 4), request(sent[0]));
    EXPECT_EQ(1u, dante_host_counters().ackTimeouts);

    // An acknowledgement ends the wait at once; no MAC address yet, so no name.
    receive({kAck});
    pass();
    EXPECT_EQ("Failed to get dante card mac address\r\n", pass());
    EXPECT_TRUE(port.packets().empty());
    EXPECT_TRUE(dante_host_is_pending(danteBit(kDanteDeviceIdentityBit)));
    setMac();
    pass();
    sent = port.packets();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(std::make_pair(0x1006, 0), request(sent[0]));
    const std::string name = "ABC-0a0b0c";
    EXPECT_NE(std::string::npos,
              std::string(sent[0].begin(), sent[0].end()).find(name + std::string(1, '\0')));
}

TEST_F(DanteHost, WhatTheModuleSendsIsAcknowledgedAndMatchedToTheRequest) {
    // The field acknowledged means that an acknowledgement to the module is owed after the packet.
    // expectedId is the id still waited for, 1 for the basic request, and becomes 0 once its
    // response has been accepted.
    struct Case {
        const char* what;
        Bytes packet;
        bool acknowledged;
        uint32_t txState;
        uint16_t expectedId;
        const char* printed;
        const char* notPrinted = nullptr;
    };
    const Bytes identify = hexBytes("00 0C 10 07 00 04 00 00 00 00 00 00");
    // The matching response: opcode 0x1100, request id 1, status 0. It settles the request id but
    // not the wait for the acknowledgement, so the rows using it still expect kDanteTxAwaitingAck.
    // An error acknowledgement does the opposite: it ends the wait and leaves the id at 1.
    const Bytes basicResponse = hexBytes("00 0C 11 00 00 04 00 00 00 01 00 00");
    const Case cases[] = {
        {"the response awaited", uhipDdp(hexBytes(kDdpHeader) + basicResponse), true,
         kDanteTxAwaitingAck, 0, "Received response for NETWORK_BASIC\n\n"},
        {"a response to another request",
         uhipDdp(hexBytes(kDdpHeader) + hexBytes("00 0C 11 00 00 04 00 00 00 07 00 00")), true,
         kDanteTxAwaitingAck, 1,
         "ERROR DDP request ID in response does not match with request message - discarding "
         "packet\n"},
        // The rest is the response awaited: handled, it would be printed and end the wait.
        {"an error status drops the rest of the packet",
         uhipDdp(hexBytes(kDdpHeader) + hexBytes("00 0C 11 00 00 04 00 00 00 01 00 02") +
                 basicResponse),
         true, kDanteTxAwaitingAck, 1,
         "ERROR DDP message received with status ERROR_UNSUPPORTED_OPCODE for opcode "
         "NETWORK_BASIC - discarding packet\n",
         "Received response"},
        {"an event, then the response", uhipDdp(hexBytes(kDdpHeader) + identify + basicResponse),
         true, kDanteTxAwaitingAck, 0, "Identify message received!\n"},
        {"an error acknowledgement ends the wait", hexBytes("01 00 00 0C 01 00 00 08 03 00 00 00"),
         false, kDanteTxIdle, 1, "type=ERROR_MALFORMED_PACKET"},
        {"an unknown control type", hexBytes("01 00 00 0C 01 00 00 08 07 00 00 00"), false,
         kDanteTxAwaitingAck, 1, "Received UHIP Protocol Control type=?\n"},
        {"a packet of type 0", hexBytes("01 00 00 0C 00 00 00 08 01 00 00 00"), false,
         kDanteTxAwaitingAck, 1, ""},
        {"a packet of type 6", hexBytes("01 00 00 0C 06 00 00 08 01 00 00 00"), false,
         kDanteTxAwaitingAck, 1, ""},
        {"an event packet", hexBytes("01 00 00 0C 04 00 00 08 01 02 03 04"), true,
         kDanteTxAwaitingAck, 1, ""},
        {"a broken block header", uhipDdp(hexBytes("00 08 00 02 10 00 03 00") + basicResponse),
         true, kDanteTxAwaitingAck, 1,
         "Unexpected opcode: 0x0002 in the block header, expected 0x0001\n"},
        {"a packet whose length says more than came", hexBytes("01 00 00 40 05 00 00 08 00 08"),
         false, kDanteTxAwaitingAck, 1,
         "ERROR UHIP malformed [uhip_packet_init_read()] - discarding packet!\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Gives every row the same start: the basic request with id 1 has just been sent and
        // nothing has come back. The packets are taken only to discard that request.
        dante_host_tx_reset();
        dante_host_set_tx_state(kDanteTxIdle);
        dante_host_set_pending(danteBit(kDanteNetworkBasicBit));
        pass();
        port.packets();
        receive({c.packet});
        testing::internal::CaptureStdout();
        // Only the receive step runs, so the printed text holds nothing from sending or from the
        // timers.
        dante_host_process_rx();
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_NE(std::string::npos, printed.find(c.printed)) << printed;
        if (c.notPrinted) {
            EXPECT_EQ(std::string::npos, printed.find(c.notPrinted)) << printed;
        }
        EXPECT_EQ(c.acknowledged, dante_host_is_pending(danteBit(kDanteAckBit)));
        EXPECT_EQ(c.txState, dante_host_get_tx_state());
        EXPECT_EQ(c.expectedId, dante_host_get_expected_id());
    }
}

TEST_F(DanteHost, TheNameWaitsForAMacWhoseLastThreeBytesAreNotAllZero) {
    struct Case {
        DanteReplyState::Mac mac;
        // The name sent, or none while it waits.
        const char* name;
    };
    const Case cases[] = {
        {{0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, nullptr},
        {{0x0A, 0x0B, 0x0C, 0x00, 0x00, 0x00}, nullptr},
        {{0x00, 0x00, 0x00, 0x01, 0x00, 0x00}, "ABC-010000"},
        {{0x00, 0x00, 0x00, 0x00, 0x00, 0x01}, "ABC-000001"},
        {{0x02, 0x00, 0x00, 0x0A, 0x0B, 0x0C}, "ABC-0a0b0c"},
    };
    // The name is made of the last three bytes in lower case hex, so 0A 0B 0C gives ABC-0a0b0c.
    // The three are tested together: 01 00 00 is enough, while 0A 0B 0C in the first half does not
    // help. The bit stays pending exactly in the rows without a name.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "waits");
        dante_host_tx_reset();
        dante_host_set_tx_state(kDanteTxIdle);
        port.state.setMacAddress(c.mac);
        dante_host_set_pending(danteBit(kDanteDeviceIdentityBit));
        const std::string printed = pass();
        const std::vector<Bytes> sent = port.packets();
        EXPECT_EQ(c.name == nullptr, dante_host_is_pending(danteBit(kDanteDeviceIdentityBit)));
        if (!c.name) {
            EXPECT_EQ("Failed to get dante card mac address\r\n", printed);
            EXPECT_TRUE(sent.empty());
            continue;
        }
        ASSERT_EQ(1u, sent.size());
        EXPECT_EQ(std::make_pair(0x1006, 0), request(sent[0]));
        EXPECT_NE(std::string::npos,
                  std::string(sent[0].begin(), sent[0].end()).find(c.name + std::string(1, '\0')));
    }
}

TEST_F(DanteHost, APacketThatStopsArrivingForASecondIsDropped) {
    const Bytes frame =
        framed(uhipDdp(hexBytes(kDdpHeader) + hexBytes("00 0C 10 07 00 04 00 00 00 00 00 00")));
    struct Case {
        // The gap in the middle of the packet.
        int silentMs;
        bool handled;
    };
    const Case cases[] = {{999, true}, {1000, false}};
    int now = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.silentMs);
        // The counter runs on from row to row, so each row compares with the value it started
        // from.
        const uint32_t timeouts = dante_host_counters().rxTimeouts;
        port.now = now;
        port.reads.push_back(Bytes(frame.begin(), frame.begin() + 10));
        pass();
        port.now = now + c.silentMs;
        // The rest of the frame arrives after the gap. After 999 ms it completes the packet. After
        // 1000 ms the first 10 bytes are gone and the rest alone is not taken for a packet.
        port.reads.push_back(Bytes(frame.begin() + 10, frame.end()));
        const std::string printed = pass();
        EXPECT_EQ(c.handled, printed.find("Identify message received!") != std::string::npos)
            << printed;
        EXPECT_EQ(timeouts + (c.handled ? 0 : 1), dante_host_counters().rxTimeouts);
        // The step of 10 seconds keeps the rows well apart in time. The whole packet sent after
        // the loop shows that the leftover of a dropped one does not spoil its successor.
        now += 10000;
    }
    // The next packet arrives whole.
    port.now = now;
    receive({uhipDdp(hexBytes(kDdpHeader) + hexBytes("00 0C 10 07 00 04 00 00 00 00 00 00"))});
    EXPECT_NE(std::string::npos, pass().find("Identify message received!"));
}

TEST_F(DanteHost, AcknowledgementsGoOutFirstAndAgainUntilWritten) {
    // An event packet, which makes an acknowledgement due without any request being in flight.
    receive({hexBytes("01 00 00 0C 04 00 00 08 01 02 03 04")});
    pass();
    // One write fails. The acknowledgement stays pending and is written in the next pass.
    port.writeResults = {-1};
    EXPECT_EQ("Sending UHIP ACK\nUnable to write data\n", pass());
    EXPECT_TRUE(dante_host_is_pending(danteBit(kDanteAckBit)));
    port.packets();
    dante_host_set_pending(danteBit(kDanteNetworkBasicBit));
    pass();
    const std::vector<Bytes> sent = port.packets();
    // Both go out in a single pass, as sending an acknowledgement does not start a wait. The
    // counter is 1 because the failed try is not counted.
    ASSERT_EQ(2u, sent.size());
    EXPECT_EQ(kAck, sent[0]);
    EXPECT_EQ(std::make_pair(0x1100, 1), request(sent[1]));
    EXPECT_EQ(1u, dante_host_counters().acksSent);
}

TEST_F(DanteHost, ARequestThatCannotBeWrittenIsTriedThreeTimesThenGivenUp) {
    dante_host_set_pending(danteBit(kDanteNetworkBasicBit) | danteBit(kDanteRxChannelQueryBit));
    for (int attempt = 1; attempt <= kDanteSendTries; ++attempt) {
        // Each attempt gets one failing write of its own. A failed write leaves the link idle, so
        // the next pass tries again without waiting for a timeout. The last try clears the bit,
        // which lets the channel query go.
        port.writeResults = {-1};
        const std::string printed = pass();
        EXPECT_EQ(attempt == kDanteSendTries, printed.find("giving it up") != std::string::npos)
            << printed;
        EXPECT_EQ(kDanteTxIdle, dante_host_get_tx_state());
    }
    EXPECT_FALSE(dante_host_is_pending(danteBit(kDanteNetworkBasicBit)));
    port.packets();
    pass();
    const std::vector<Bytes> sent = port.packets();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(std::make_pair(0x1303, 4), request(sent[0]));
}

TEST_F(DanteHost, SubscriptionsAreQueuedInOrderAndWhatCannotBeSentIsRefused) {
    struct Case {
        const char* what;
        int rxChannel;
        const char* device;
        const char* channel;
        DanteQueueResult expected;
    };
    const std::string longName(64, 'n');
    const Case cases[] = {
        {"both names", 1, "Desk", "Ch1", DanteQueueResult::kQueued},
        {"the highest channel a request carries", 65535, "Desk", "Ch1", DanteQueueResult::kQueued},
        {"no device name", 1, "", "Ch1", DanteQueueResult::kCannotBeSent},
        {"no channel name", 1, "Desk", "", DanteQueueResult::kCannotBeSent},
        {"no names at all", 1, nullptr, nullptr, DanteQueueResult::kCannotBeSent},
        {"a channel above 65535", 65536, "Desk", "Ch1", DanteQueueResult::kCannotBeSent},
        {"a negative channel", -1, "Desk", "Ch1", DanteQueueResult::kCannotBeSent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The reset clears the subscribe bit of the row before, so the bit seen below was raised
        // by this row's call. The channel travels in 16 bits, which makes 65535 the highest.
        dante_host_tx_reset();
        EXPECT_EQ(c.expected, dante_host_subscribe(c.rxChannel, c.device, c.channel));
        EXPECT_EQ(c.expected == DanteQueueResult::kQueued,
                  dante_host_is_pending(danteBit(kDanteSubscribeBit)));
    }
    dante_host_tx_reset();
    EXPECT_EQ(DanteQueueResult::kCannotBeSent, dante_host_unsubscribe(65536));
    EXPECT_FALSE(dante_host_is_pending(danteBit(kDanteSubscribeBit)));

    // A bounded queue, carried out in the order asked; names cut to 63 characters.
    sendQueued();
    dante_host_set_tx_state(kDanteTxIdle);
    ASSERT_EQ(DanteQueueResult::kQueued, dante_host_subscribe(1, longName.c_str(), "Ch1"));
    // Adds channels 2 to 7 behind channel 1, and the unsubscription of channel 2 takes the eighth
    // and last place. It is not merged with the earlier request for that channel, so 2 appears
    // twice in the order checked below.
    for (size_t i = 1; i < kDanteSubscriptionQueue - 1; ++i)
        ASSERT_EQ(DanteQueueResult::kQueued,
                  dante_host_subscribe(static_cast<int>(i + 1), "Desk", "Ch2"));
    ASSERT_EQ(DanteQueueResult::kQueued, dante_host_unsubscribe(2));
    EXPECT_EQ(DanteQueueResult::kQueueFull, dante_host_unsubscribe(3));
    EXPECT_EQ(DanteQueueResult::kQueueFull, dante_host_subscribe(3, "Desk", "Ch2"));
    std::vector<int> channels;
    // One pass more than there are requests. The first pass sends request 1, and the second only
    // reads its acknowledgement. From then on an acknowledgement is already waiting, so passes
    // three to nine each send a request and release the link again.
    for (size_t i = 0; i <= kDanteSubscriptionQueue; ++i) {
        pass();
        receive({kAck});
        for (const Bytes& packet : port.packets()) {
            // The channel number is 20 bytes into the message, behind the two 8-byte headers.
            if (request(packet).first == 0x1309)
                channels.push_back(loadBe16(&packet[8 + 8 + 20]));
            if (i == 0) {
                const std::string text(packet.begin(), packet.end());
                // 63 letters and the terminator are found but 64 letters are not, so the name was
                // cut and still ends properly.
                EXPECT_NE(std::string::npos, text.find(longName.substr(1) + '\0'));
                EXPECT_EQ(std::string::npos, text.find(longName));
            }
        }
    }
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5, 6, 7, 2}), channels);
    EXPECT_FALSE(dante_host_is_pending(danteBit(kDanteSubscribeBit)));
    // Carrying out subscriptions leaves the channel query pending, and no pass was left to send
    // it.
    EXPECT_TRUE(dante_host_is_pending(danteBit(kDanteRxChannelQueryBit)));
}

TEST_F(DanteHost, SubscriptionsAskedForBeforeTheLinkStartsGoOutAfterItsFirstRequest) {
    ASSERT_EQ(DanteQueueResult::kQueued, dante_host_subscribe(2, "Desk", "Ch2"));
    // The reset clears the bit but keeps the subscription, so the start has to raise the bit again
    // for what is queued.
    dante_host_tx_reset();
    dante_host_start();
    std::vector<std::pair<int, int>> sent;
    // Each request acknowledged at once; the friendly name waits for a MAC address.
    for (int i = 0; i < 6; ++i) {
        pass();
        receive({kAck});
        for (const Bytes& packet : port.packets())
            sent.push_back(request(packet));
    }
    EXPECT_EQ((std::vector<std::pair<int, int>>{{0x1100, 1}, {0x1309, 3}, {0x1303, 4}}), sent);
}

}  // namespace
