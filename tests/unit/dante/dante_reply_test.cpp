/*
 * Feeds hand-built DDP replies to the handlers and checks three things: the exact text printed,
 * the result code and what is left in DanteReplyState. A reply is put together by writing numbers,
 * bytes and strings at byte offsets, and may be altered and handled again to show what a second
 * reply changes. The state is passed in by reference and keeps the MAC address and the
 * subscription status between replies. The remaining tests cover the lookup from opcode to
 * handler, the texts made from 8-byte identifiers and the state on its own.
 */
#include "dante/link/dante_reply.h"

#include <gtest/gtest.h>

#include "dante/link/dante_id.h"
#include "dante/link/ddp_fields.h"
#include "dante/link/ddp_names.h"
#include "dante/link/ddp_routing.h"
#include "ddpmessage.h"

namespace {

// What a handler prints, and its result.
std::pair<int, std::string> printed(DanteReplyHandler handler, DdpMessage& reply,
                                    DanteReplyState& state) {
    // The handler runs to its end before the capture is read, since reading also stops it. The
    // result is kept in a local for that reason.
    testing::internal::CaptureStdout();
    const int result = handler(reply.packet(), 0, state);
    return {result, testing::internal::GetCapturedStdout()};
}

// The lines that are the same for each interface. The flags and the MAC address differ, so the
// test writes those between these blocks.
const char kInterfaceLines[] =
    "  Mode: 0x2\n"
    "  Link speed: 1000\n";
const char kAddressLines[] =
    "  Num addresses: 1\n"
    "  Address[1]: \n"
    "    Family: 2\n"
    "    IP address: 192.168.1.2\n"
    "    Net mask: 255.255.255.0\n"
    "    Gateway: 192.168.1.1\n";

TEST(DanteReply, PrintsTheNetworkAndKeepsTheFirstMacAddressThereIs) {
    // The 20 bytes are the fixed part behind the 12-byte message header, so the fields run from 12
    // to 31 and the words at 28 and 30 are the last ones.
    DdpMessage reply(DDP_OP_NETWORK_BASIC, 1, 20);
    addInterfaces(reply, {hexBytes("00 00 00 00 00 00"), hexBytes("00 1D C1 0A 0B 0C"),
                          hexBytes("02 00 00 0D 0E 0F")});
    addDnsServers(reply, {hexBytes("C0 A8 01 01"), hexBytes("08 08 08 08")});
    // Offset 28 holds the number of domains and offset 30 the position of their list. The list's
    // single entry in turn refers to the text.
    reply.u16(28, 1);
    const uint16_t domains = reply.item(4);
    reply.u16(30, domains);
    reply.string(domains, "example.org");
    DanteReplyState state;
    const auto got = printed(dante_host_handle_network_basic, reply, state);
    EXPECT_EQ(DDP_OK, got.first);
    EXPECT_EQ(std::string("Number of interfaces: 3\n"
                          "Number of DNS servers: 2\n"
                          "DNS[1]: Family: 2\n"
                          "DNS[1]: IP address: 192.168.1.1\n"
                          "DNS[2]: Family: 2\n"
                          "DNS[2]: IP address: 8.8.8.8\n"
                          "Interface[1]: \n"
                          "  Flags: 0x0010\n") +
                  kInterfaceLines + "  MAC address: 00:00:00:00:00:00\n" + kAddressLines +
                  "Interface[2]: \n  Flags: 0x0011\n" + kInterfaceLines +
                  "  MAC address: 00:1D:C1:0A:0B:0C\n" + kAddressLines +
                  "Interface[3]: \n  Flags: 0x0012\n" + kInterfaceLines +
                  "  MAC address: 02:00:00:0D:0E:0F\n" + kAddressLines + "Domain[1]: example.org\n",
              got.second);
    // Interface 1 has only zeros and is passed over. Interface 2 is kept, and interface 3 does not
    // replace it although its address is valid too.
    EXPECT_EQ((DanteReplyState::Mac{0x00, 0x1D, 0xC1, 0x0A, 0x0B, 0x0C}), state.macAddress());

    // A reply whose interfaces carry no address leaves the one known.
    DdpMessage empty(DDP_OP_NETWORK_BASIC, 1, 20);
    addInterfaces(empty, {hexBytes("00 00 00 00 00 00")});
    EXPECT_EQ(DDP_OK, printed(dante_host_handle_network_basic, empty, state).first);
    EXPECT_EQ((DanteReplyState::Mac{0x00, 0x1D, 0xC1, 0x0A, 0x0B, 0x0C}), state.macAddress());
}

TEST(DanteReply, PrintsChannelsAndKeepsTheStatusOfChannelsOneAndTwo) {
    DdpMessage reply(DDP_OP_ROUTING_RX_CHAN_CONFIG_STATE, 4, 4);
    uint8_t* list = ddp_offset_list_alloc(&reply.message, reply.at(12), 3);
    // Returns the record's offset from the start of the message, not its address, so that single
    // fields can be changed later through the reply.
    auto channel = [&](uint16_t id, const char* name, const char* label) {
        return ddp_add_rx_channel_record(&reply.message, list, id, name, label) -
               reply.message.message;
    };
    uint16_t format = 0;
    // This channel has both names of a subscription and a format record, whose offset is returned
    // in format for the last part of the test.
    const size_t first = addSubscribedChannel(reply, list, &format);
    const size_t second = channel(2, nullptr, nullptr);
    // In a channel record the subscribed channel name is referred to at 20 and the device name at
    // 22. Channel 2 gets just the device, which reads "@D2", and channel 3 just the channel, which
    // reads "Y".
    reply.string(second + 22, "D2");
    const size_t third = channel(3, nullptr, nullptr);
    reply.string(third + 20, "Y");

    DanteReplyState state;
    // An older status, so that "X@D" below must have replaced it and not merely filled an empty
    // place.
    state.setConnectStatus(1, "old");
    const auto got = printed(dante_host_handle_rx_chan_config_state, reply, state);
    EXPECT_EQ(DDP_OK, got.first);
    EXPECT_EQ(
        "Channel Id 1: Flags 0x0102 rate=48000 enc=24 pcm_map=0x0001   Name=ch1 Label=Left "
        "in Flow Id 3 slot id 1 status=0x0009 sub=X@D  (sub channel is always empty for "
        "channels 1 and 2)Custom Encs= 16 32 \n"
        "Channel Id 2: Flags 0x0000 rate=0 enc=0 pcm_map=0x0000   Name='' Label='' in Flow "
        "Id 0 slot id 0 status=0x0000 sub='' @D2  (sub channel is always empty for channels "
        "1 and 2)\n"
        "Channel Id 3: Flags 0x0000 rate=0 enc=0 pcm_map=0x0000   Name='' Label='' in Flow "
        "Id 0 slot id 0 status=0x0000 sub=Y\n",
        got.second);
    EXPECT_EQ("X@D", state.connectStatus(1));
    EXPECT_EQ("@D2", state.connectStatus(2));
    // Channel 3 was printed with its subscription, yet nothing is kept for it.
    EXPECT_EQ("", state.connectStatus(3));

    // Unsubscribed: channel 1 without a subscription stores the empty text.
    reply.u16(first + 20, 0);
    reply.u16(first + 22, 0);
    EXPECT_EQ(DDP_OK, printed(dante_host_handle_rx_chan_config_state, reply, state).first);
    EXPECT_EQ("", state.connectStatus(1));
    // A custom encoding that does not read ends the handler, its line ended.
    reply.string(first + 20, "Z");
    // Breaks the encoding list of channel 1. The handler stops there, so channels 2 and 3 are not
    // printed.
    reply.u16(format + 12, 0);
    const auto cut = printed(dante_host_handle_rx_chan_config_state, reply, state);
    EXPECT_EQ(DDP_ERR_MISSING, cut.first);
    EXPECT_EQ(
        "Channel Id 1: Flags 0x0102 rate=48000 enc=24 pcm_map=0x0001   Name=ch1 Label=Left "
        "in Flow Id 3 slot id 1 status=0x0009 sub=Z (sub channel is always empty for "
        "channels 1 and 2)Custom Encs= \n",
        cut.second);
    // The status is stored before the encodings are read, so a reply that ends in an error can
    // still have changed the state.
    EXPECT_EQ("Z", state.connectStatus(1));
}

TEST(DanteReply, PrintsDeviceMessages) {
    DanteReplyState state;
    DdpMessage general(DDP_OP_DEVICE_GENERAL, 1, 48);
    general.bytes(12, hexBytes("00 00 00 00 00 00 12 34"));
    general.string(20, "Brooklyn");
    // A version is packed into one number: the top byte is 1, the next 2 and the rest 3, printed
    // as 1.2.3. Fields that are not set read as zero and are still printed.
    general.u32(24, 0x01020003);
    general.u32(28, 17);
    general.u32(52, 0xA5);
    auto got = printed(dante_host_handle_device_general, general, state);
    EXPECT_EQ(DDP_OK, got.first);
    EXPECT_EQ(
        "Model ID: 0x_0000000000001234\n"
        "Model ID string: Brooklyn\n"
        "Software version: 1.2.3\n"
        "Software build: 17\n"
        "Firmware version: 0.0.0\n"
        "Firmware build: 0\n"
        "Bootloader version: 0\n"
        "Bootloader build: 0\n"
        "API version: 0\n"
        "Capability flags: 0x000000A5\n"
        "Status flags: 0x00000000\n",
        got.second);

    DdpMessage manf(DDP_OP_DEVICE_MANF, 1, 48);
    // The zero bytes at the end are dropped, leaving 123456. The model id is all zero and keeps
    // one byte, printed as 00.
    manf.bytes(12, hexBytes("12 34 56 00 00 00 00 00"));
    manf.string(20, "M");
    manf.string(22, "N");
    got = printed(dante_host_handle_device_manf, manf, state);
    EXPECT_EQ(
        "Manufacturer ID: 0x_123456\n"
        "Manufacturer ID string: M\n"
        "Model ID: 0x_00\n"
        "Model ID string: N\n"
        "Software version: 0.0.0\n"
        "Software build: 0\n"
        "Firmware version: 0.0.0\n"
        "Firmware build: 0\n"
        "Capability flags: 0x00000000\n"
        "Model version: 0\n",
        got.second);

    DdpMessage identity(DDP_OP_DEVICE_IDENTITY, 0, 20);
    identity.u16(12, 0x0A0B);
    identity.u16(14, 42);
    // The device id is printed with all 16 digits in the order of its bytes, unlike the
    // manufacturer id above, and without the underscore.
    identity.bytes(16, hexBytes("0A FF 00 01 02 03 04 05"));
    identity.string(26, "ABC-0a0b0c");
    got = printed(dante_host_handle_device_identity, identity, state);
    EXPECT_EQ(
        "Identity status flags: 0x0A0B\n"
        "Process ID: 42\n"
        "Dante device ID: 0x0aff000102030405\n"
        "Friendly name: ABC-0a0b0c\n",
        got.second);

    DdpMessage identify(DDP_OP_DEVICE_IDENTIFY, 0, 0);
    EXPECT_EQ("Identify message received!\n",
              printed(dante_host_handle_device_identify, identify, state).second);
    // A message that does not read prints nothing.
    got = printed(dante_host_handle_device_identity, identify, state);
    EXPECT_EQ(DDP_ERR_MALFORMED, got.first);
    EXPECT_EQ("", got.second);
}

TEST(DanteReply, PrintsTheNetworkConfigurationAddressesThatAreSet) {
    DdpMessage config(DDP_OP_NETWORK_CONFIG, 2, 28);
    config.u32(12, 0x7F);
    // The first three bytes are the change flags and the two modes; the 0x7F at offset 12 is not
    // printed. The addresses start at 20, where A9 FE 2C 21 is 169.254.44.33. The one at 28 is
    // zero and gets no line, so the DNS server follows the mask directly.
    config.bytes(16, hexBytes("01 02 03 00 A9 FE 2C 21 FF FF 00 00 00 00 00 00 08 08 08 08"));
    config.string(36, "lan");
    DanteReplyState state;
    EXPECT_EQ(
        "Change flags: 0x01\n"
        "Current mode: 2\n"
        "Reboot mode: 3\n"
        "Reboot IP address: 169.254.44.33\n"
        "Reboot subnet mask: 255.255.0.0\n"
        "Reboot static DNS server: 8.8.8.8\n"
        "Reboot static domain: lan\n",
        printed(dante_host_handle_network_config, config, state).second);
}

TEST(DanteReply, FindsTheHandlerOfAnOpcode) {
    EXPECT_EQ(&dante_host_handle_network_basic, dante_host_reply_handler(DDP_OP_NETWORK_BASIC));
    EXPECT_EQ(&dante_host_handle_rx_chan_config_state,
              dante_host_reply_handler(DDP_OP_ROUTING_RX_CHAN_CONFIG_STATE));
    EXPECT_EQ(&dante_host_handle_device_identify, dante_host_reply_handler(DDP_OP_DEVICE_IDENTIFY));
    // An opcode without a handler gives a null pointer, so a caller has to test the result before
    // calling it.
    EXPECT_EQ(nullptr, dante_host_reply_handler(DDP_OP_ROUTING_RX_SUBSCRIBE_SET));
    EXPECT_EQ(nullptr, dante_host_reply_handler(DDP_OP_CLOCK_CONFIG));
}

TEST(DanteId, WritesIdentifierTexts) {
    // Without the hex flag an id is written as text if it holds only letters, digits, '-' and '_'.
    // A space or a zero between characters forces hex. The underscore in front marks hex, so a
    // text that itself starts with one, such as 5F 61 62, is written as hex too. Zeros at the end
    // are cut, but those in front stay.
    struct Case {
        const char* id;
        bool hex;
        const char* text;
    } cases[] = {
        {"00 00 00 00 00 00 12 34", true, "_0000000000001234"},
        {"12 34 56 00 00 00 00 00", true, "_123456"},
        {"00 00 00 00 00 00 00 00", true, "_00"},
        {"00 00 00 00 00 00 00 00", false, "_00"},
        {"61 62 63 00 00 00 00 00", false, "abc"},
        {"61 62 63 00 00 00 00 00", true, "_616263"},
        {"5F 61 62 00 00 00 00 00", false, "_5f6162"},
        {"61 20 62 00 00 00 00 00", false, "_612062"},
        {"61 00 62 00 00 00 00 00", false, "_610062"},
        {"41 2D 5A 5F 30 39 7A 61", false, "A-Z_09za"},
        {"FF FF FF FF FF FF FF FF", false, "_ffffffffffffffff"},
    };
    for (const auto& c : cases) {
        char text[kDanteIdTextSize];
        EXPECT_STREQ(c.text, dante_id_to_text(hexBytes(c.id).data(), text, sizeof text, c.hex))
            << c.id;
    }
    const Bytes id = hexBytes("0A FF 00 01 02 03 04 05");
    // 16 digits and the terminator need 17 bytes. A colon and a port of up to five digits add 6,
    // which makes 23. In the 5 bytes of small the text is cut after "_0af", in the middle of
    // nothing but still terminated.
    char hex[17], withPort[23], small[5];
    EXPECT_STREQ("0aff000102030405", dante_id64_to_hex(id.data(), hex, sizeof hex));
    EXPECT_STREQ("0aff000102030405:4440",
                 dante_id64_port_to_text(id.data(), 4440, withPort, sizeof withPort));
    EXPECT_STREQ("_0af", dante_id_to_text(id.data(), small, sizeof small, true));
}

TEST(DanteReplyState, KeepsStatusOnlyForChannelsOneAndTwo) {
    DanteReplyState state;
    EXPECT_EQ("", state.connectStatus(1));
    state.setConnectStatus(2, "a@b");
    // Channels 0 and 3 lie just outside the range. Setting them is ignored without an error and
    // does not disturb channel 2.
    state.setConnectStatus(0, "x");
    state.setConnectStatus(3, "y");
    EXPECT_EQ("a@b", state.connectStatus(2));
    EXPECT_EQ("", state.connectStatus(0));
    EXPECT_EQ("", state.connectStatus(3));
    // All zeros stands for no address known yet.
    EXPECT_EQ(DanteReplyState::Mac{}, state.macAddress());
}

}  // namespace
