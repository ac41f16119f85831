/*
 * Exercises the clock and audio messages in both directions. Requests go through the built helper,
 * and their status and hex text are compared with literal bytes. Answers are composed field by
 * field in a DdpMessage, with offsets counted from the start of the message, and then parsed.
 * Where a message carries a list, its summary reader runs first and fills a DdpMessageReader,
 * which the entry readers then take together with an index. A recurring rule is that a field whose
 * valid bit is clear reads as zero or null, even when the wire holds a value.
 */
#include <gtest/gtest.h>

#include "dante/link/ddp_audio.h"
#include "dante/link/ddp_clock.h"
#include "dante/link/ddp_local.h"
#include "dante/link/ddp_names.h"
#include "ddpmessage.h"

namespace {

TEST(DdpClockAudio, BuildsGoldenRequests) {
    // With second value 1 the request carries the text 5F 41 4C 54 31. It sits at offset 0x14 =
    // 20, right after the 12 header bytes and the 8 body bytes, with length 5. Padding to a
    // multiple of 4 brings the message to 28 bytes, the 00 1C it starts with.
    const DdpClockPullupSetting alt1{1, 1};
    DdpClockSettings settings;
    // 0x61 sets bits 0, 5 and 6: settings[0] and the two pairs. Bit 1 is clear, so settings[1] = 8
    // must not reach the wire, and the golden bytes have 00 after the 09.
    settings.validBits = 0x61;
    settings.settings[0] = 9;
    settings.settings[1] = 8;
    settings.pairs[0][0] = 1;
    settings.pairs[0][1] = 2;
    settings.pairs[1][0] = 3;
    settings.pairs[1][1] = 4;
    // Entries take 4 bytes on the wire: a big-endian value, the byte and a zero, so {0x0102, 3}
    // becomes 01 02 03 00. The body names their count 2, offset 0x20 = 32 and size 4; with two of
    // them the message is 32 + 8 = 40 bytes, or 0x28.
    const DdpClockConfigEntry entries[] = {{0x0102, 3}, {0x0405, 6}};
    struct Case {
        const char* what;
        // The requests are built while this table is initialised, so the records captured by
        // reference above must be complete before it.
        std::pair<int, std::string> got;
        const char* message;
    } cases[] = {
        {"pullup 1", built([&](auto* w) { return ddp_clock_pullup_request(w, 8, &alt1); }),
         "00 1C 12 02 00 04 00 08 00 08 00 00 00 03 01 00 00 14 00 05 5F 41 4C 54 31 00 00 00"},
        {"pullup without a record",
         built([](auto* w) { return ddp_clock_pullup_request(w, 8, nullptr); }),
         "00 14 12 02 00 04 00 08 00 08 00 00 00 00 00 00 00 00 00 00"},
        {"clock configuration with entries",
         built([&](auto* w) { return ddp_clock_config_request(w, 1, &settings, 2, entries); }),
         "00 28 12 01 00 04 00 14 00 01 00 00 00 61 09 00 00 00 00 00 00 02 00 20 00 04 01 02 03 "
         "04 00 00 01 02 03 00 04 05 06 00"},
        {"sample rate query", built([](auto* w) { return ddp_audio_srate_request(w, 7, 0, 0); }),
         "00 14 14 01 00 04 00 08 00 07 00 00 00 00 00 00 00 00 00 00"},
        {"sample rate", built([](auto* w) { return ddp_audio_srate_request(w, 7, 1, 48000); }),
         "00 14 14 01 00 04 00 08 00 07 00 00 00 01 00 00 00 00 BB 80"},
        {"encoding", built([](auto* w) { return ddp_audio_enc_request(w, 3, 1, 24); }),
         "00 10 14 02 00 04 00 04 00 03 00 00 00 01 00 18"},
        {"signal presence on",
         built([](auto* w) { return ddp_audio_signal_presence_request(w, 12, 1, 2); }),
         "00 10 14 04 00 04 00 04 00 0C 00 00 00 01 02 00"},
        {"clock basic query", built([](auto* w) { return ddp_clock_basic2_query(w, 2); }),
         "00 0C 12 03 00 04 00 00 00 02 00 00"},
        {"audio basic query", built([](auto* w) { return ddp_audio_basic_query(w, 2); }),
         "00 0C 14 00 00 04 00 00 00 02 00 00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DDP_OK, c.got.first) << c.what;
        EXPECT_EQ(c.message, c.got.second) << c.what;
    }
    // Differs from alt1 in the second value alone, so the refusal is down to the 5.
    const DdpClockPullupSetting alt5{1, 5};
    EXPECT_EQ(DDP_ERR_ARGUMENT,
              built([&](auto* w) { return ddp_clock_pullup_request(w, 8, &alt5); }).first);
    // A count of 2 with no entry array has nothing to read from and is refused as a bad argument.
    EXPECT_EQ(DDP_ERR_ARGUMENT, built([](auto* w) {
                                    return ddp_clock_config_request(w, 1, nullptr, 2, nullptr);
                                }).first);
}

TEST(DdpClockAudio, ReadsClockMessagesByPacketType) {
    // The same clock configuration is known by two opcodes: 0x1A01 in a request packet and 0x1201
    // in a response packet. Swapping them must fail, which shows that the reader takes the packet
    // type into account and not just the opcode.
    struct Case {
        uint8_t type;
        uint16_t opcode;
        int result;
    } cases[] = {
        {kDdpMessageTypeRequest, 0x1A01, DDP_OK},
        {kDdpMessageTypeRequest, 0x1201, DDP_ERR_MALFORMED},
        {kDdpMessageTypeResponse, 0x1201, DDP_OK},
        {kDdpMessageTypeResponse, 0x1A01, DDP_ERR_MALFORMED},
    };
    for (const auto& c : cases) {
        DdpMessage config(c.opcode, 1, 20, c.type);
        // Valid bits 0x0023 cover bits 0, 1 and 5: settings[0], settings[1] and pairs[0]. Then
        // come the setting bytes, and the count 2 at offset 20.
        config.bytes(12, hexBytes("00 23 07 08 00 00 00 00 00 02"));
        config.u16(22, config.item(8, hexBytes("01 02 03 00 04 05 06 00")));
        config.u16(24, 4);
        // Both pairs are on the wire, but bit 6 is clear, so 0C 0D must come back as 00 00.
        config.bytes(26, hexBytes("0A 0B 0C 0D"));
        DdpMessageReader message;
        DdpClockSettings settings;
        uint16_t count = 0;
        ASSERT_EQ(c.result, ddp_clock_config_read(config.packet(), 0, &message, nullptr, nullptr,
                                                  &settings, &count))
            << std::hex << c.opcode;
        if (c.result != DDP_OK)
            continue;
        EXPECT_EQ(0x23, settings.validBits);
        EXPECT_EQ(7, settings.settings[0]);
        EXPECT_EQ(8, settings.settings[1]);
        EXPECT_EQ(0, settings.settings[2]);
        EXPECT_EQ("0A 0B", hexText(settings.pairs[0], 2));
        EXPECT_EQ("00 00", hexText(settings.pairs[1], 2));
        EXPECT_EQ(2, count);
        DdpClockConfigEntry entry;
        ASSERT_EQ(DDP_OK, ddp_clock_config_entry(&message, 1, &entry));
        EXPECT_EQ(0x0405, entry.value);
        EXPECT_EQ(6, entry.byte);
        // Index 2 equals the count, one past the last entry. That is the caller's mistake, hence
        // ARGUMENT and not MALFORMED.
        EXPECT_EQ(DDP_ERR_ARGUMENT, ddp_clock_config_entry(&message, 2, &entry));
    }

    DdpMessage basic2(DDP_OP_CLOCK_BASIC2, 2, 36);
    // The first string has length 3, and its offset goes to 36. The second has length 0 and no
    // offset, so its data pointer must be null.
    basic2.bytes(32, hexBytes("03 00 00"));
    basic2.u16(36, basic2.item(4, hexBytes("41 42 43")));
    // Two entries of 8 bytes. Entry 1 therefore starts 8 bytes into the item, at 00 03 00 04 1A 1B
    // 1C 1D.
    basic2.bytes(42, hexBytes("02 08"));
    basic2.u16(44, basic2.item(16, hexBytes("00 01 00 02 0A 0B 0C 0D 00 03 00 04 1A 1B 1C 1D")));
    DdpMessageReader message;
    DdpClockBasic2 clock;
    ASSERT_EQ(DDP_OK, ddp_clock_basic2_read(basic2.packet(), 0, &message, &clock));
    EXPECT_EQ("41 42 43", hexText(clock.strings[0].data, clock.strings[0].length));
    EXPECT_EQ(nullptr, clock.strings[1].data);
    DdpClockBasic2Entry entry;
    // The second pass must give the same values: reading an entry may not change the message or
    // the reader.
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_EQ(DDP_OK, ddp_clock_basic2_entry(&message, 1, &entry));
        EXPECT_EQ(3, entry.values[0]);
        EXPECT_EQ("1A 1B 1C 1D", hexText(entry.raw, 4));
    }
    EXPECT_EQ(DDP_ERR_ARGUMENT, ddp_clock_basic2_entry(&message, 2, &entry));

    DdpMessage pullup(DDP_OP_CLOCK_PULLUP, 8, 20);
    // Valid bits 0x000D leave out bit 1. The current value 2 is reported, while the reboot value 3
    // is on the wire but must read as 0.
    pullup.bytes(12, hexBytes("00 0D 02 03"));
    pullup.u16(16, pullup.item(4, hexBytes("5F 41 4C 54")));
    pullup.u16(20, 4);
    pullup.u16(24, 1);
    pullup.u16(26, 4);
    pullup.u16(28, pullup.item(4, hexBytes("00 01 00 00")));
    DdpClockPullup read;
    ASSERT_EQ(DDP_OK, ddp_clock_pullup_read(pullup.packet(), 0, &read));
    EXPECT_EQ(2, read.current);
    EXPECT_EQ(0, read.reboot);
    EXPECT_EQ("5F 41 4C 54", hexText(read.strings[0].data, read.strings[0].length));
    EXPECT_EQ(1, read.entryCount);
    // One entry of 8 bytes no longer fits the 4-byte item that ends the message, so the whole read
    // fails, not just access to the entry.
    pullup.u16(26, 8);
    EXPECT_EQ(DDP_ERR_MALFORMED, ddp_clock_pullup_read(pullup.packet(), 0, &read));
    pullup.u16(26, 4);
    // Size 4 is put back first so that the count is the single wrong field: 9 x 4 = 36 bytes
    // overrun the same item.
    pullup.u16(24, 9);
    EXPECT_EQ(DDP_ERR_MALFORMED, ddp_clock_pullup_read(pullup.packet(), 0, &read));
}

TEST(DdpClockAudio, ReadsAudioMessagesByTheirValidBits) {
    DdpMessage srate(DDP_OP_AUDIO_SRATE_CONFIG, 7, 20);
    // Bit 0 alone validates the current rate. The reboot rate and the list are filled in below but
    // must stay hidden until their bits are set.
    srate.u16(12, 0x0001);
    srate.u32(16, 48000);
    srate.u32(20, 96000);
    srate.u16(24, 2);
    srate.u16(28, srate.item(8, hexBytes("00 00 BB 80 00 01 77 00")));
    DdpMessageReader message;
    DdpAudioConfig rate;
    ASSERT_EQ(DDP_OK, ddp_audio_srate_read(srate.packet(), 0, &message, &rate));
    EXPECT_EQ(48000u, rate.current);
    EXPECT_EQ(0u, rate.reboot);
    EXPECT_EQ(0, rate.supportedCount);
    uint32_t supported = 0;
    // The list is hidden, so its count is 0 and even index 0 is out of range.
    EXPECT_EQ(DDP_ERR_ARGUMENT, ddp_audio_srate_entry(&message, 0, &supported));
    // Bits 1 and 2 now uncover the reboot rate and the list. The message must be read again before
    // its entries are used. Entry 1 is 00 01 77 00, which is 65536 + 30464 = 96000.
    srate.u16(12, 0x0007);
    ASSERT_EQ(DDP_OK, ddp_audio_srate_read(srate.packet(), 0, &message, &rate));
    EXPECT_EQ(96000u, rate.reboot);
    ASSERT_EQ(DDP_OK, ddp_audio_srate_entry(&message, 1, &supported));
    EXPECT_EQ(96000u, supported);

    DdpMessage enc(DDP_OP_AUDIO_ENC_CONFIG, 3, 12);
    // Valid bits 0x0005 show the current encoding 0x18 = 24 and the list, but not the reboot
    // encoding 0x20. The list has two entries 4 bytes apart with the value in the first two bytes,
    // so entry 1 gives 0x0020 = 32.
    enc.bytes(12, hexBytes("00 05 00 18 00 20 00 02 00 04"));
    enc.u16(22, enc.item(8, hexBytes("00 18 00 00 00 20 00 00")));
    DdpAudioConfig encoding;
    ASSERT_EQ(DDP_OK, ddp_audio_enc_read(enc.packet(), 0, &message, &encoding));
    EXPECT_EQ(24, encoding.current);
    EXPECT_EQ(0, encoding.reboot);
    uint16_t value = 0;
    ASSERT_EQ(DDP_OK, ddp_audio_enc_entry(&message, 1, &value));
    EXPECT_EQ(32, value);

    DdpMessage presence(DDP_OP_AUDIO_SIGNAL_PRESENCE_DATA, 1, 12);
    // Valid bit 0 covers the first count, 3. The second count, 2, is on the wire but its bit is
    // clear, so counts[1] must be 0.
    presence.bytes(12, hexBytes("00 01 00 03 00 02 01 01"));
    presence.u16(20, presence.item(3, hexBytes("0A 0B 0C")));
    DdpAudioSignalPresenceData data;
    ASSERT_EQ(DDP_OK, ddp_audio_signal_presence_data_read(presence.packet(), 0, &message, &data));
    EXPECT_EQ(3, data.counts[0]);
    EXPECT_EQ(0, data.counts[1]);
    uint8_t level = 0;
    ASSERT_EQ(DDP_OK, ddp_audio_signal_presence_value1(&message, 2, &level));
    EXPECT_EQ(0x0C, level);
    EXPECT_EQ(DDP_ERR_ARGUMENT, ddp_audio_signal_presence_value1(&message, 3, &level));
    // Unlike index 3 above, which is ARGUMENT, asking for a value of the second, absent array
    // gives MALFORMED.
    EXPECT_EQ(DDP_ERR_MALFORMED, ddp_audio_signal_presence_value2(&message, 0, &level));

    // Local messages carry 8 common bytes of their own.
    Bytes buffer(64);
    DdpPacketWriter writer;
    DdpMessageWriter local;
    ASSERT_EQ(DDP_OK, ddp_packet_init_write(&writer, buffer.data(), buffer.size()));
    // The two words become the 8 common bytes, 01 to 08 in order. The last argument reserves 8
    // further bytes, which local.body points to.
    ASSERT_EQ(DDP_OK, ddp_message_begin_with_words(&writer, &local, DDP_OP_LOCAL_AUDIO_FORMAT,
                                                   0x01020304, 0x05060708, 8));
    storeBe32(local.body, 48000);
    storeBe32(local.body + 4, 24);
    DdpPacketReader reader;
    ASSERT_EQ(DDP_OK, ddp_packet_init_read_written(&reader, &writer));
    DdpLocalAudioFormat format;
    ASSERT_EQ(DDP_OK, ddp_local_audio_format_read(&reader, 0, &format));
    EXPECT_EQ(48000u, format.values[0]);
    EXPECT_EQ(24u, format.values[1]);
    EXPECT_EQ("01 02 03 04 05 06 07 08", hexText(format.common, 8));
    DdpLocalClockPullup pullup;
    // The packet is sound but carries the audio format opcode, so the pullup reader must turn it
    // down.
    EXPECT_EQ(DDP_ERR_MALFORMED, ddp_local_clock_pullup_read(&reader, 0, &pullup));
    // 20 bytes are too few for LOCAL_AUDIO_FORMAT.
    storeBe16(buffer.data() + 8, 20);
    // The packet size has to shrink along with the message length: 8 bytes of packet header plus
    // 20 of message make 28.
    ASSERT_EQ(DDP_OK, ddp_packet_init_read(&reader, buffer.data(), 28));
    EXPECT_EQ(DDP_ERR_MALFORMED, ddp_local_audio_format_read(&reader, 0, &format));
}

}  // namespace
