/*
 * Exercises the device messages: requests are compared with literal bytes, arguments outside their
 * permitted sets are refused, and hand-built answers are parsed. Summary readers validate the
 * opcode and the fixed part of a message. For switch ports and VLANs they also fill a
 * DdpMessageReader that the item readers use afterwards. A bad string offset costs just that
 * string, which becomes null, while a list that overruns the message makes its items unreadable.
 * Tests that change a message after reading it run the summary reader again before asking for
 * items.
 */
#include "dante/link/ddp_device.h"

#include <gtest/gtest.h>

#include "dante/link/ddp_names.h"
#include "ddpmessage.h"

namespace {

const uint8_t kFirstId[8] = {1, 2, 3, 4, 5, 6, 7, 8};

// The literals fix the layout: 12 header bytes starting with the total length, a fixed body, then
// strings and records padded to a multiple of 4. The name ABC-0a0b has 8 characters, but its
// terminator pushes it to 12 bytes, so the message is 12 + 4 + 12 = 28 bytes, or 0x1C. Values
// without their flag are dropped: AES67 with flags 0 and value 7 sends zeros.
TEST(DdpDevice, BuildsGoldenRequests) {
    // Six fields are filled, and the flag word 0x0197 in the golden bytes has six bits set. The
    // strings start at 64, after 12 header and 52 body bytes. MyTestManf with terminator and
    // padding takes 12 bytes, so the model is at 76 (0x4C); the model takes 12 as well, which puts
    // the version text at 88 (0x58).
    DdpDeviceManfInfo manf;
    manf.manufacturerName = "MyTestManf";
    manf.modelName = "MyTestModel";
    manf.values[0] = 1;
    manf.values[2] = 3;
    manf.values[5] = 6;
    manf.versionText = "MyTestVersion";
    DdpUpgradeArgs upgrade;
    upgrade.first = 3;
    // The bus record follows the 32-byte body at 12 + 32 = 44, the 00 2C in the golden bytes. Rate
    // 3125000 appears there as 00 2F AF 08 and length 410004 as 00 06 41 94.
    DdpUpgradeBusInterface bus;
    bus.type = 3;
    bus.rate = 3125000;
    bus.length = 410004;
    for (uint8_t& param : bus.clockedParams)
        param = 2;
    // One id is given and the other is null; the null one goes out as eight zero bytes.
    DdpUpgradeArgs named{1, 2, 3, kFirstId, nullptr};
    // The name fw is stored behind the source record. Its offset 0x3C = 60 counts from the start
    // of the message, not from the record at 44.
    DdpUpgradeNamedSource source{"fw", 5, {7, 8}, {0xAA, 0xBB, 0xCC, 0xDD}};
    struct Case {
        const char* what;
        std::pair<int, std::string> got;
        const char* message;
    } cases[] = {
        {"general query", built([](auto* w) { return ddp_device_general_request(w, 15); }),
         "00 0C 10 00 00 04 00 00 00 0F 00 00"},
        {"identity with an 8-character name",
         built([](auto* w) { return ddp_device_identity_request(w, 0, "ABC-0a0b"); }),
         "00 1C 10 06 00 04 00 04 00 00 00 00 00 01 00 10 41 42 43 2D 30 61 30 62 00 00 00 00"},
        {"identity without a name",
         built([](auto* w) { return ddp_device_identity_request(w, 0, nullptr); }),
         "00 10 10 06 00 04 00 04 00 00 00 00 00 00 00 00"},
        {"GPIO outputs", built([](auto* w) { return ddp_device_gpio_request(w, 9, 112, 48); }),
         "00 14 10 08 00 04 00 08 00 09 00 00 00 00 00 70 00 00 00 30"},
        {"switch LEDs off", built([](auto* w) { return ddp_device_switch_led_request(w, 10, 1); }),
         "00 10 10 09 00 04 00 04 00 0A 00 00 00 01 01 00"},
        {"switch LEDs without a mode",
         built([](auto* w) { return ddp_device_switch_led_request(w, 10, 0); }),
         "00 10 10 09 00 04 00 04 00 0A 00 00 00 00 00 00"},
        {"lock query", built([](auto* w) { return ddp_device_lock_query(w, 11); }),
         "00 0C 10 0B 00 04 00 00 00 0B 00 00"},
        {"domain query", built([](auto* w) { return ddp_device_dante_domain_query(w, 13); }),
         "00 0C 10 10 00 04 00 00 00 0D 00 00"},
        {"switch status query",
         built([](auto* w) { return ddp_device_switch_status_query(w, 14); }),
         "00 0C 10 11 00 04 00 00 00 0E 00 00"},
        {"AES67", built([](auto* w) { return ddp_device_aes67_request(w, 1, 3, 7); }),
         "00 10 10 0A 00 04 00 04 00 01 00 00 00 03 07 00"},
        {"AES67 without flags", built([](auto* w) { return ddp_device_aes67_request(w, 1, 0, 7); }),
         "00 10 10 0A 00 04 00 04 00 01 00 00 00 00 00 00"},
        {"VLAN", built([](auto* w) { return ddp_device_vlan_config_request(w, 2, 1, 9); }),
         "00 10 10 0E 00 04 00 04 00 02 00 00 00 01 09 00"},
        {"erase configuration", built([](auto* w) { return ddp_erase_config_request(w, 3, 1, 2); }),
         "00 10 10 04 00 04 00 04 00 03 00 00 00 01 00 02"},
        {"reboot", built([](auto* w) { return ddp_device_reboot_request(w, 4, 0, 1); }),
         "00 10 10 05 00 04 00 04 00 04 00 00 00 00 00 01"},
        {"manufacturer", built([&](auto* w) { return ddp_device_manf_request(w, 15, &manf); }),
         "00 68 10 01 00 04 00 34 00 0F 00 00 00 00 01 97 00 00 00 00 00 00 00 00 00 40 00 4C 00 "
         "00 00 00 00 00 00 00 00 00 00 01 00 00 00 00 00 00 00 03 00 00 00 00 00 00 00 00 00 00 "
         "00 06 00 58 00 00 4D 79 54 65 73 74 4D 61 6E 66 00 00 4D 79 54 65 73 74 4D 6F 64 65 6C "
         "00 4D 79 54 65 73 74 56 65 72 73 69 6F 6E 00 00 00"},
        {"manufacturer without a record",
         built([](auto* w) { return ddp_device_manf_request(w, 15, nullptr); }),
         "00 40 10 01 00 04 00 34 00 0F 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
         "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
         "00 00 00 00 00 00"},
        {"upgrade over a clocked bus",
         built([&](auto* w) { return ddp_device_upgrade_bus_request(w, 6, upgrade, &bus); }),
         "00 40 10 03 00 04 00 20 00 06 00 00 00 0F 00 03 00 00 00 00 00 00 00 00 00 03 00 2C 00 "
         "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01 9F 00 03 02 02 02 02 00 00 00 00 00 2F "
         "AF 08 00 06 41 94"},
        {"upgrade from a named source",
         built([&](auto* w) { return ddp_device_upgrade_named_request(w, 6, named, &source); }),
         "00 40 10 03 00 04 00 20 00 06 00 00 00 1F 00 01 00 00 00 02 00 00 00 03 00 02 00 2C 01 "
         "02 03 04 05 06 07 08 00 00 00 00 00 00 00 00 00 1F 00 3C 00 00 00 05 00 07 00 08 AA BB "
         "CC DD 66 77 00 00"},
    };
    // The status is compared as well as the bytes, since a builder could write the right bytes and
    // still report an error.
    for (const auto& c : cases) {
        EXPECT_EQ(DDP_OK, c.got.first) << c.what;
        EXPECT_EQ(c.message, c.got.second) << c.what;
    }
}

TEST(DdpDevice, RefusesArgumentsOutsideTheirSets) {
    // The two lengths straddle the limit: 31 characters pass and 32 are refused.
    const std::string text31(31, 'x'), text32(32, 'x');
    // The clocked and the serial record are both accepted as they stand. The refusals in the table
    // come from variants that differ in one field, so a failure points to that field.
    DdpUpgradeBusInterface clocked;
    clocked.type = 3;
    clocked.rate = 3125000;
    clocked.length = 1;
    for (uint8_t& param : clocked.clockedParams)
        param = 1;
    // Type 1 is judged by other rules than type 3: its rate is a baud rate and it uses
    // serialParams, where 3 and 2 pass here while 4 in the first and 0 in the second do not.
    DdpUpgradeBusInterface serial;
    serial.type = 1;
    serial.rate = 115200;
    serial.length = 1;
    serial.serialParams[0] = 3;
    serial.serialParams[1] = 2;
    // Takes the record by value and keeps just the status; the bytes are covered by the golden
    // test.
    auto bus = [](DdpUpgradeBusInterface b) {
        return built([&](auto* w) { return ddp_device_upgrade_bus_request(w, 6, {}, &b); }).first;
    };
    auto manf = [](const std::string& model) {
        DdpDeviceManfInfo info;
        info.modelName = model.c_str();
        return built([&](auto* w) { return ddp_device_manf_request(w, 1, &info); }).first;
    };
    // Changes a copy and returns it, so the base records stay valid for the cases that follow.
    auto with = [](DdpUpgradeBusInterface b, auto change) {
        change(b);
        return b;
    };
    struct Case {
        const char* what;
        int got, expected;
    } cases[] = {
        {"LED mode 5", built([](auto* w) { return ddp_device_switch_led_request(w, 1, 5); }).first,
         DDP_ERR_ARGUMENT},
        {"no writer", ddp_device_general_request(nullptr, 1), DDP_ERR_ARGUMENT},
        {"text of 31", manf(text31), DDP_OK},
        {"text of 32", manf(text32), DDP_ERR_ARGUMENT},
        {"clocked bus", bus(clocked), DDP_OK},
        {"clock of 3000000 Hz", bus(with(clocked, [](auto& b) { b.rate = 3000000; })),
         DDP_ERR_ARGUMENT},
        {"clocked parameter 3", bus(with(clocked, [](auto& b) { b.clockedParams[2] = 3; })),
         DDP_ERR_ARGUMENT},
        {"length 0", bus(with(clocked, [](auto& b) { b.length = 0; })), DDP_ERR_ARGUMENT},
        {"serial bus", bus(serial), DDP_OK},
        {"baud 230400", bus(with(serial, [](auto& b) { b.rate = 230400; })), DDP_ERR_ARGUMENT},
        {"serial parameter 4", bus(with(serial, [](auto& b) { b.serialParams[0] = 4; })),
         DDP_ERR_ARGUMENT},
        {"serial parameter 0", bus(with(serial, [](auto& b) { b.serialParams[1] = 0; })),
         DDP_ERR_ARGUMENT},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, c.got) << c.what;
    // A name that does not fit: nothing claims to carry it.
    Bytes small(32);
    // After 8 bytes of packet header, 12 of message header and 4 of body, 8 of the 32 bytes are
    // left. The 20 characters and their terminator cannot fit.
    DdpPacketWriter writer;
    ASSERT_EQ(DDP_OK, ddp_packet_init_write(&writer, small.data(), small.size()));
    EXPECT_EQ(DDP_ERR_NO_SPACE, ddp_device_identity_request(&writer, 0, "a-much-too-long-name"));
    // Offset 8 + 12 is the flag word of the body. It must still be 0 after the failure, or the
    // message would announce a name that was never stored.
    EXPECT_EQ(0, loadBe16(small.data() + 8 + 12));
}

TEST(DdpDevice, ReadsGeneralAndIdentity) {
    DdpMessage general(DDP_OP_DEVICE_GENERAL, 5, 48);
    general.bytes(12, hexBytes("00 00 00 00 00 00 12 34"));
    // Nine 32-bit fields fill offsets 24 to 59, up to the end of the 60-byte message. The index in
    // the low byte shows which slot a member came from: softwareVersion is slot 0 and statusFlags
    // slot 8.
    for (size_t i = 0; i < 9; ++i)
        general.u32(24 + 4 * i, 0x01020000u + static_cast<uint32_t>(i));
    DdpDeviceGeneral out;
    ASSERT_EQ(DDP_OK, ddp_device_general_read(general.packet(), 0, &out));
    EXPECT_EQ(5, out.requestId);
    EXPECT_EQ("00 00 00 00 00 00 12 34", hexText(out.modelId, 8));
    // The offset of this text was never set, and an offset of 0 means no string.
    EXPECT_EQ(nullptr, out.modelIdText);
    EXPECT_EQ(0x01020000u, out.softwareVersion);
    EXPECT_EQ(0x01020008u, out.statusFlags);
    // The output may be null; the call then just checks the message.
    EXPECT_EQ(DDP_OK, ddp_device_general_read(general.packet(), 0, nullptr));
    // The full message needs 12 + 48 = 60 bytes, so at 56 the last field is cut off and the read
    // fails.
    general.truncate(56);
    EXPECT_EQ(DDP_ERR_MALFORMED, ddp_device_general_read(general.packet(), 0, &out));

    DdpMessage identity(DDP_OP_DEVICE_IDENTITY, 0, 20);
    identity.u16(12, 0x0102);
    identity.u16(14, 77);
    identity.bytes(16, hexBytes("0A FF 00 01 02 03 04 05"));
    identity.string(24, "default");
    // Offset 200 lies past the end of this message. The friendly name must become null while the
    // call still succeeds and the strings on either side of it are read.
    identity.u16(26, 200);
    identity.string(28, "domain");
    identity.string(30, "advertised");
    DdpDeviceIdentity who;
    ASSERT_EQ(DDP_OK, ddp_device_identity_response_read(identity.packet(), 0, &who));
    EXPECT_EQ(0x0102, who.statusFlags);
    EXPECT_EQ(77, who.processId);
    EXPECT_STREQ("default", who.defaultName);
    EXPECT_EQ(nullptr, who.friendlyName);
    EXPECT_STREQ("domain", who.domain);
    EXPECT_STREQ("advertised", who.advertisedName);
}

TEST(DdpDevice, RefusesMessagesItCannotRead) {
    // An empty body leaves the 12 header bytes, which is enough for an identify message. The
    // readers in the table below expect other opcodes, so they must refuse it even with a null
    // output.
    DdpMessage identify(DDP_OP_DEVICE_IDENTIFY, 3, 0);
    DdpMessageIds ids;
    ASSERT_EQ(DDP_OK, ddp_device_identify_read(identify.packet(), 0, &ids));
    EXPECT_EQ(3, ids.requestId);
    struct Case {
        const char* what;
        int got;
    } cases[] = {
        {"another opcode", ddp_device_general_read(identify.packet(), 0, nullptr)},
        {"identity of 12 bytes", ddp_device_identity_response_read(identify.packet(), 0, nullptr)},
        {"GPIO of 12 bytes", ddp_device_gpio_read(identify.packet(), 0, nullptr)},
        {"manufacturer of 12 bytes", ddp_device_manf_read(identify.packet(), 0, nullptr)},
        {"upgrade of 12 bytes", ddp_device_upgrade_read(identify.packet(), 0, nullptr)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DDP_ERR_MALFORMED, c.got) << c.what;
    // A null packet and an offset where no message begins are caller errors, so both give
    // ARGUMENT, in contrast to the MALFORMED cases above.
    EXPECT_EQ(DDP_ERR_ARGUMENT, ddp_device_identify_read(nullptr, 0, &ids));
    EXPECT_EQ(DDP_ERR_ARGUMENT, ddp_device_identify_read(identify.packet(), 20, &ids));
}

TEST(DdpDevice, ReadsTheOtherAnswers) {
    DdpMessage manf(DDP_OP_DEVICE_MANF, 1, 48);
    manf.string(20, "M");
    manf.string(22, "N");
    // The version number is at 52, in the last 8 bytes of the fixed part, followed by the offset
    // of its text at 56.
    manf.u32(52, 9);
    manf.string(56, "v9");
    DdpDeviceManf made;
    ASSERT_EQ(DDP_OK, ddp_device_manf_read(manf.packet(), 0, &made));
    EXPECT_STREQ("M", made.manufacturerName);
    EXPECT_STREQ("N", made.modelIdText);
    EXPECT_EQ(9u, made.modelVersion);
    EXPECT_STREQ("v9", made.modelVersionText);

    DdpMessage gpio(DDP_OP_DEVICE_GPIO, 9, 20);
    // Five values at offsets 12 to 28 fill the 20-byte body exactly; checking the last one proves
    // that the reader goes all the way to the end.
    for (size_t i = 0; i < 5; ++i)
        gpio.u32(12 + 4 * i, static_cast<uint32_t>(i + 1));
    DdpDeviceGpio pins;
    ASSERT_EQ(DDP_OK, ddp_device_gpio_read(gpio.packet(), 0, &pins));
    EXPECT_EQ(5u, pins.values[4]);

    DdpMessage aes67(DDP_OP_DEVICE_AES67, 1, 4);
    aes67.bytes(12, hexBytes("01 02 03"));
    DdpDeviceBytes bytes;
    ASSERT_EQ(DDP_OK, ddp_device_aes67_read(aes67.packet(), 0, &bytes));
    EXPECT_EQ("01 02 03", hexText(bytes.bytes, 3));

    DdpMessage reboot(DDP_OP_DEVICE_REBOOT, 1, 4);
    // The values are 16 bits wide from offset 12, so offset 14 is values[1].
    reboot.u16(14, 0x0102);
    DdpDeviceArgs args;
    ASSERT_EQ(DDP_OK, ddp_device_reboot_read(reboot.packet(), 0, &args));
    EXPECT_EQ(0x0102, args.values[1]);

    DdpMessage upgrade(DDP_OP_DEVICE_UPGRADE, 6, 32);
    // The 32-bit values start at 16, which makes offset 24 the one with index 2. The ids are 8
    // bytes each from 28, so ids[1] begins at 36 and ends with the message at 44.
    upgrade.u32(24, 99);
    upgrade.bytes(36, hexBytes("11 12 13 14 15 16 17 18"));
    DdpDeviceUpgrade upgraded;
    ASSERT_EQ(DDP_OK, ddp_device_upgrade_read(upgrade.packet(), 0, &upgraded));
    EXPECT_EQ(99u, upgraded.values32[2]);
    EXPECT_EQ("11 12 13 14 15 16 17 18", hexText(upgraded.ids[1], 8));
}

TEST(DdpDevice, ReportsDomainFeatures) {
    // A feature is 1 when its support bit is clear, 2 when it is supported but its state bit is
    // clear, and 3 when both are set. In the last case support 2 and state 3 give {1, 3}: the
    // state bit of an unsupported feature is ignored. The valid bits act on the two bytes and not
    // on the features: valid 2 hides 0x21, keeps 0x22 and leaves both features reported.
    struct Case {
        uint32_t valid;
        uint16_t support, state;
        uint8_t features[2], bytes[2];
    } cases[] = {
        {0, 0, 0, {1, 1}, {0, 0}},
        {3, 1, 0, {2, 1}, {0x21, 0x22}},
        {1, 3, 2, {2, 3}, {0x21, 0}},
        {2, 2, 3, {1, 3}, {0, 0x22}},
    };
    for (const auto& c : cases) {
        DdpMessage domain(DDP_OP_DEVICE_DANTE_DOMAIN, 13, 12);
        domain.u32(12, c.valid);
        domain.u16(16, c.support);
        domain.u16(18, c.state);
        domain.bytes(20, hexBytes("21 22"));
        DdpDeviceDanteDomain out;
        ASSERT_EQ(DDP_OK, ddp_device_dante_domain_read(domain.packet(), 0, &out));
        EXPECT_EQ(hexText(c.features, 2), hexText(out.features, 2)) << c.support << c.state;
        EXPECT_EQ(hexText(c.bytes, 2), hexText(out.bytes, 2)) << c.valid;
    }
}

TEST(DdpDevice, ReadsSwitchPortsAndVlanEntriesInsideTheMessage) {
    DdpMessage status(DDP_OP_DEVICE_SWITCH_STATUS, 14, 8);
    status.u16(12, 7);
    // Size of one port record. Two of them fill the 24-byte item, so port 1 starts at its byte 12.
    status.u8(14, 2);
    status.u8(15, 12);
    status.u16(16, status.item(24, hexBytes("00 01 00 02 0A 0B 0C 0D 00 00 00 03"
                                            "00 04 00 05 1A 1B 1C 1D 00 00 00 06")));
    DdpMessageReader message;
    DdpDeviceSwitchStatus summary;
    ASSERT_EQ(DDP_OK, ddp_device_switch_status_read(status.packet(), 0, &message, &summary));
    EXPECT_EQ(2, summary.portCount);
    DdpSwitchPort port;
    // Read twice: the same answer, the message unchanged.
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_EQ(DDP_OK, ddp_device_switch_port(&message, 1, &port));
        EXPECT_EQ(4, port.values16[0]);
        EXPECT_EQ("1A 1B 1C 1D", hexText(port.raw, 4));
        EXPECT_EQ(6u, port.value32);
    }
    EXPECT_EQ(DDP_ERR_ARGUMENT, ddp_device_switch_port(&message, 2, &port));
    // Three records need 36 bytes and 24 are there. The summary can still be read, but even port 0
    // is refused, because the array is checked as a whole before an index is used.
    status.u8(14, 3);
    ASSERT_EQ(DDP_OK, ddp_device_switch_status_read(status.packet(), 0, &message, nullptr));
    EXPECT_EQ(DDP_ERR_MALFORMED, ddp_device_switch_port(&message, 0, &port));
    // A declared size of 8 validates 3 x 8 bytes; records are still 12 apart, so the third
    // runs out of the view.
    status.u8(15, 8);
    ASSERT_EQ(DDP_OK, ddp_device_switch_status_read(status.packet(), 0, &message, nullptr));
    // Port 1 begins 12 bytes into the item, not 8, so it yields the same 4 as before.
    EXPECT_EQ(DDP_OK, ddp_device_switch_port(&message, 1, &port));
    EXPECT_EQ(4, port.values16[0]);
    EXPECT_EQ(DDP_ERR_MALFORMED, ddp_device_switch_port(&message, 2, &port));

    DdpMessage vlan(DDP_OP_DEVICE_VLAN_CONFIG, 2, 12);
    vlan.u8(13, 2);
    // One entry takes 16 bytes: four 32-bit values.
    vlan.u16(18, 16);
    vlan.u16(20, vlan.item(16, hexBytes("00 00 00 01 00 00 00 02 00 00 00 03 00 00 00 04")));
    // Room for two 16-bit string offsets. The first is set to point to blue below, the second
    // stays 0.
    const uint16_t names = vlan.item(4);
    vlan.u16(22, names);
    vlan.string(names, "blue");
    DdpMessageReader read;
    ASSERT_EQ(DDP_OK, ddp_device_vlan_config_read(vlan.packet(), 0, &read, nullptr));
    uint32_t values[4];
    // The count comes from the caller and precedes the index. One entry with index 0 fits; index 1
    // of 1 is an ARGUMENT error. Claiming two entries needs 32 bytes, which run past the message
    // and give MALFORMED.
    ASSERT_EQ(DDP_OK, ddp_device_vlan_entry(&read, 1, 0, values));
    EXPECT_EQ(4u, values[3]);
    EXPECT_EQ(DDP_ERR_ARGUMENT, ddp_device_vlan_entry(&read, 1, 1, values));
    EXPECT_EQ(DDP_ERR_MALFORMED, ddp_device_vlan_entry(&read, 2, 1, values));
    const char* name = nullptr;
    ASSERT_EQ(DDP_OK, ddp_device_vlan_name(&read, 0, &name));
    EXPECT_STREQ("blue", name);
    // A VLAN without a name is no error: the call succeeds and sets the pointer to null. Index 2
    // fails because the message declares two VLANs.
    ASSERT_EQ(DDP_OK, ddp_device_vlan_name(&read, 1, &name));
    EXPECT_EQ(nullptr, name);
    EXPECT_EQ(DDP_ERR_ARGUMENT, ddp_device_vlan_name(&read, 2, &name));
    // Item readers refuse a message of another kind.
    EXPECT_EQ(DDP_ERR_MALFORMED, ddp_device_switch_port(&read, 0, &port));
}

}  // namespace
