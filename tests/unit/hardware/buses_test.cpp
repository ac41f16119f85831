/*
 * Drives the I2C and SPI transports against the simulated board and checks each from two sides:
 * the value returned to the caller, and the transfers the simulator logged for the bus. A logged
 * transfer reads as its kind, address, length and leading bytes in hex, so the expected lines fix
 * the framing and the order as well as the outcome. Tests that run several cases take a mark
 * before each, which keeps the earlier cases' transfers out of the comparison. The failure value
 * differs by method: -1 where the result is a signed count, 255 where it is a byte, and a constant
 * of its own for the gated DSP functions.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "hardware/buses/aw21036i2cbase.h"
#include "hardware/buses/busnode.h"
#include "hardware/buses/dspi2cbase.h"
#include "hardware/buses/iic.h"
#include "hardware/buses/pcm186x.h"
#include "hardware/buses/spibase.h"
#include "hardware/dsp/adsp.h"
#include "simulatedboard.h"

namespace {

using Lines = std::vector<std::string>;

// The i / 256 term keeps the pattern from repeating every 256 bytes, so a piece sent from the
// wrong offset shows. Byte 0 is 0, but byte 4096, the first of a second piece, is 28672 + 16 in
// eight bits, which is 16.
std::vector<uint8_t> counting(int length) {
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i)
        bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 7 + i / 256);
    return bytes;
}

class Buses : public SimulatedBoard {};

// The limit of 4096 counts data only; the register address comes on top, hence 4098 with a
// two-byte register. The DSP's addresses count words of four bytes, so the second piece starts
// 4096 / 4 = 0x400 further on.
TEST_F(Buses, BlockWritesGoInPiecesOf4096BytesEachWithItsOwnRegister) {
    struct Case {
        const char* device;
        int address;
        int reg;
        int width;
        int length;
        Lines pieces;  // each write: its length and register address
    };
    const Case cases[] = {
        {"/dev/i2c-0", 0x72, 0xC000, 2, 4096, {"write 72 4098 c000"}},
        {"/dev/i2c-0", 0x72, 0xC000, 2, 4097, {"write 72 4098 c000", "write 72 3 c400"}},
        {"/dev/i2c-0", 0x72, 0xC000, 2, 8000, {"write 72 4098 c000", "write 72 3906 c400"}},
        // One-byte registers: every piece names the same register.
        {"/dev/i2c-1",
         0x68,
         0x10,
         1,
         8193,
         {"write 68 4097 10", "write 68 4097 10", "write 68 2 10"}},
    };
    for (const Case& c : cases) {
        const uint64_t before = chips.mark();
        IIC bus(c.device);
        bus.iic_set_address(c.address);
        bus.iic_open(0);
        const std::vector<uint8_t> data = counting(c.length);
        const int written = bus.iic_write_block(c.reg, c.width, data.data(), c.length);
        bus.iic_close();
        // The result includes the register bytes of every piece: 8000 bytes in two pieces with a
        // two-byte register give 8004.
        EXPECT_EQ(c.length + c.width * static_cast<int>(c.pieces.size()), written) << c.length;
        EXPECT_EQ(c.pieces, transactions("", c.width, before)) << c.length;
    }
    // The DSP took the 8000 bytes at 0xC000 as 2000 words, the second piece from 0xC400 on.
    EXPECT_EQ(counting(8000), chips.dspMemory(0xC000, 2000));
}

// A write counts its two register bytes as well, a read its data alone. The count keeps its low
// eight bits: 8004 - 31 * 256 = 68, so a caller can't take the result for the full length of a
// block.
TEST_F(Buses, TheTransportsResultIsItsByteCountInEightBits) {
    const std::vector<uint8_t> data = counting(8000);
    EXPECT_EQ(68, dsp_i2c.WriteBlock(0x72, 0xC000, data.data(), 8000));  // 8004 bytes
    EXPECT_EQ(6, dsp_i2c.WriteReg(0x72, 0x0010, data.data(), 4));
    uint8_t word[4] = {};
    EXPECT_EQ(4, dsp_i2c.ReadReg(0x72, 0x0010, word, 4));
    EXPECT_EQ(std::vector<uint8_t>(data.begin(), data.begin() + 4),
              std::vector<uint8_t>(word, word + 4));
    // No chip at the address: a failed write, 255.
    EXPECT_EQ(255, dsp_i2c.WriteReg(0x70, 0x0010, data.data(), 4));
    // The result before narrowing stays available here: -1, which the eight-bit return shows as
    // 255. The device is closed again even after a failed transfer.
    EXPECT_EQ(-1, dsp_i2c.lastResult());
    EXPECT_FALSE(dsp_i2c.isOpen());
}

TEST_F(Buses, AWidthAboveTwoOrAClosedDeviceMovesNothing) {
    IIC bus("/dev/i2c-0");
    const uint8_t data[4] = {1, 2, 3, 4};
    uint8_t out[4] = {};
    // The node is not open yet, so even a valid width of 2 fails.
    EXPECT_EQ(-1, bus.iic_write_reg(0x10, 2, data, 4));
    EXPECT_EQ(-1, bus.iic_write_block(0x10, 2, data, 4));
    EXPECT_EQ(-1, bus.iic_read_reg(0x10, 2, out, 4));
    EXPECT_EQ(-1, bus.iic_read_msg(0x10, 2, out, 4));

    bus.iic_set_address(0x72);
    EXPECT_EQ(0, bus.iic_open(0));
    // On an open device an unsupported width gives 0 for the writes, meaning no bytes sent, but -1
    // for the reads. A caller that tests only for negative results would not notice the write.
    EXPECT_EQ(0, bus.iic_write_reg(0x10, 3, data, 4));
    EXPECT_EQ(0, bus.iic_write_block(0x10, 3, data, 4));
    EXPECT_EQ(-1, bus.iic_read_reg(0x10, 3, out, 4));
    EXPECT_EQ(-1, bus.iic_read_msg(0x10, 3, out, 4));
    bus.iic_close();
    EXPECT_EQ(Lines{}, transactions(""));
}

// The -1 from iic_set_address on a closed node says that the address could not be applied yet, not
// that it was dropped: the next iic_open applies it, and the write then reaches 0x94.
TEST_F(Buses, AnAddressStoredWhileClosedIsNamedAtTheNextOpen) {
    IIC bus("/dev/i2c-0");
    EXPECT_EQ(-1, bus.iic_set_address(0x94));
    EXPECT_FALSE(bus.isOpen());
    EXPECT_EQ(0, bus.iic_open(0));
    const uint8_t value = 0x5A;
    EXPECT_EQ(2, bus.iic_write_reg(0x07, 1, &value, 1));
    // Named again while open: at once.
    EXPECT_EQ(0, bus.iic_set_address(0x96));
    EXPECT_EQ(2, bus.iic_write_reg(0x07, 1, &value, 1));
    EXPECT_EQ(0, bus.iic_close());
    EXPECT_EQ(-1, bus.iic_close());
    EXPECT_EQ((Lines{"write 94 2 075a", "write 96 2 075a"}), transactions("i2c-0"));

    // Without an address the node opens but names nobody.
    IIC nameless("/dev/i2c-0");
    // The result of iic_open covers the address as well as the node, so -1 does not mean closed.
    // isOpen() tells the two cases apart: true here, false for the missing node below.
    EXPECT_EQ(-1, nameless.iic_open(0));
    EXPECT_TRUE(nameless.isOpen());
    // A node that does not exist.
    IIC missing("/dev/i2c-9");
    EXPECT_EQ(-1, missing.iic_open(0));
    EXPECT_FALSE(missing.isOpen());
}

// A register read is a one-byte write of the register number followed by a one-byte read, and the
// two must form one transfer.
TEST_F(Buses, AdcRegistersAreWrittenInOneWriteAndReadInOneCombinedTransfer) {
    PCM186x adc(false, "/dev/i2c-0");
    adc.SetAddress(0x94);
    const uint8_t table[] = {0x01, 0x11, 0x02, 0x22, 0x06, 0x10};
    // The table holds register and value pairs, and 3 counts pairs, not bytes. The result is 2,
    // the size of a single write, rather than a total of 6.
    EXPECT_EQ(2, adc.WriteTable(table, 3));
    EXPECT_EQ(2, adc.WriteReg(0x20, 0x33));
    EXPECT_EQ(0x22, adc.ReadReg(0x02));
    chips.call("adc.clip", {{"chip", "adc1"}, {"flags", 0x05}});
    EXPECT_EQ(0x05, adc.ReadReg(0x61));
    EXPECT_EQ((Lines{"write 94 2 0111", "write 94 2 0222", "write 94 2 0610", "write 94 2 2033",
                     "write 94 1 02", "read 94 1 22", "write 94 1 61", "read 94 1 05"}),
              transactions("i2c-0"));
    for (const nlohmann::json& e : chips.events(start, "i2c-0")) {
        // The register writes are two bytes long, so length 1 picks out the halves of the reads;
        // "part" marks an event as belonging to a combined transfer.
        if (e["len"] == 1) {
            EXPECT_TRUE(e.contains("part")) << e;
        }
    }
    EXPECT_EQ((std::vector<unsigned>{0x11, 0x22}), chips.registers("adc1", 1, 2));

    // A chip without supply answers nothing: the combined read fails, the byte reads 255.
    chips.call("power", {{"chip", "adc1"}, {"on", false}});
    EXPECT_EQ(255, adc.ReadReg(0x02));
    EXPECT_EQ(-1, adc.WriteReg(0x20, 0x33));
}

// The addresses used here answer in the other tests, so these failures come from the zero flag
// alone. A byte result of 255 looks the same for a refusal and for a failed transfer; the empty
// log at the end is what shows that the bus was left alone.
TEST_F(Buses, TheEnableByteRefusesEveryGatedTransferWithoutTouchingTheBus) {
    PCM186x adc(false, "/dev/i2c-0");
    adc.SetAddress(0x96);
    const uint8_t pair[] = {0x01, 0x11};
    uint8_t byte = 0;
    iicReadWriteEnable = 0;
    EXPECT_EQ(-1, adc.WriteReg(0x01, 0x11));
    EXPECT_EQ(-1, adc.WriteTable(pair, 1));
    EXPECT_EQ(255, adc.ReadReg(0x01));
    EXPECT_EQ(255, aw21036_i2c.WriteReg(0x68, 0x49, pair, 1));
    EXPECT_EQ(255, aw21036_i2c.ReadReg(0x68, 0x7F, &byte, 1));
    EXPECT_EQ(kDspRefused, dsp_reg_write(0x72, 0xF899, pair, 2));
    EXPECT_EQ(kDspRefused, dsp_reg_read(0x72, 0xF899, &byte, 1));
    EXPECT_EQ(kDspRefused, dsp_block_write(0x72, 0xF899, pair, 2));
    EXPECT_EQ(Lines{}, transactions(""));
}

// The writes to 0x0E and 0x57 set the brightness and scaling of entry 13, but the brightness still
// reads 0 until register 0x49 is written. Code that changes LEDs must therefore end with that
// write.
TEST_F(Buses, TheLedDriverShowsWhatWasWrittenOnlyAfterTheUpdateWrite) {
    uint8_t identity = 0;
    EXPECT_EQ(1, aw21036_i2c.ReadReg(0x68, 0x7F, &identity, 1));
    EXPECT_EQ(0x18, identity);
    const uint8_t full = 0xFF, update = 0;
    EXPECT_EQ(2, aw21036_i2c.WriteReg(0x68, 0x0E, &full, 1));
    EXPECT_EQ(2, aw21036_i2c.WriteReg(0x68, 0x57, &full, 1));
    EXPECT_EQ(0, chips.chip("leds")["brightness"][13]);
    EXPECT_EQ(2, aw21036_i2c.WriteReg(0x68, 0x49, &update, 1));
    EXPECT_EQ(0xFF, chips.chip("leds")["brightness"][13]);
    EXPECT_EQ(0xFF, chips.chip("leds")["scaling"][13]);
}

// iic_ioctl hands the request number and argument to the node's driver. The refused 0x7000 leaves
// no line in the log, and a closed node refuses even a request it took before.
TEST_F(Buses, TheVolumeChipsBusTakesItsDriversOwnRequests) {
    IIC volume("/dev/i2c-gpio-no-adap");
    volume.iic_set_address(0x80);
    EXPECT_EQ(0, volume.iic_open(0));
    EXPECT_EQ(0, volume.iic_ioctl(0x8000, 0));
    EXPECT_EQ(0, volume.iic_ioctl(0x9000, 3));
    EXPECT_EQ(-1, volume.iic_ioctl(0x7000, 0));
    const uint8_t zeros[10] = {};
    // One register byte and ten data bytes make 11; the log is asked for one byte of each write,
    // so the expected line shows just the register.
    EXPECT_EQ(11, volume.iic_write_reg(0, 1, zeros, 10));
    volume.iic_close();
    EXPECT_EQ(-1, volume.iic_ioctl(0x8000, 0));
    EXPECT_EQ((Lines{"request 8000 0", "request 9000 3", "write 80 11 00"}),
              transactions("i2c-gpio-no-adap", 1));
}

class Spi : public SimulatedBoard {
protected:
    // The codec's reset line, a request of the driver on a descriptor of its own.
    void codecReset(uint32_t level) {
        // Level 1 releases the codec and 0 holds it in reset. The codec's own SPIBase need not be
        // open for this. A failed ASSERT ends this helper, not the test that called it.
        BusNode control;
        ASSERT_GE(control.open("/dev/cs49xxx_spi"), 0);
        EXPECT_EQ(0, control.ioctlPointer(0x40046B04, &level));
    }

    SPIBase codec{"/dev/cs49xxx_spi"};
};

// Selecting 0x80 takes one request; 0x81 and 0x9E take two, and the second one's value tells them
// apart. An unknown chip such as 0x42 still returns 0 but sends nothing, so the result alone does
// not prove a selection.
TEST_F(Spi, ChipSelectionsSendTheirRequests) {
    struct Case {
        int chip;
        Lines requests;
    };
    const Case cases[] = {
        {0x80, {"request 40016b01 1"}},
        {0x81, {"request 40016b01 0", "request 40016b03 0"}},
        {0x9E, {"request 40016b01 0", "request 40016b03 1"}},
        {0x42, {}},
    };
    for (const Case& c : cases) {
        const uint64_t before = chips.mark();
        codec.spi_open();
        EXPECT_EQ(0, codec.spi_select_chip(c.chip));
        codec.spi_close();
        EXPECT_EQ(c.requests, transactions("cs49xxx_spi", 2, before)) << c.chip;
    }
    // With the device closed even a known chip is refused.
    EXPECT_EQ(-1, codec.spi_select_chip(0x9E));
}

// A write record is the chip address, the register and the value: 9e 03 5a. A read takes two
// transfers, first 9e 03 to set the register, then the address with its lowest bit set, 9f, and a
// filler byte during which the value comes back.
TEST_F(Spi, CodecRegistersTravelInChipAddressedRecordsAndResetLosesThem) {
    codecReset(1);
    codec.spi_open();
    codec.spi_select_chip(0x9E);
    EXPECT_EQ(3, codec.spi_chip_write_reg(0x9E, 0x03, 0x5A));
    EXPECT_EQ(0x5A, codec.spi_chip_read_reg(0x9E, 0x03));
    codec.spi_close();
    EXPECT_EQ((Lines{"request 40046b04 1", "request 40016b01 0", "request 40016b03 1",
                     "xfer 3 9e035a/000000", "xfer 2 9e03/0000", "xfer 2 9f00/005a"}),
              transactions("cs49xxx_spi", 3));

    // Held in reset the codec loses its registers and takes nothing.
    codecReset(0);
    codec.spi_open();
    codec.spi_chip_write_reg(0x9E, 0x03, 0x77);
    codec.spi_close();
    codecReset(1);
    codec.spi_open();
    // Neither 0x5A from before the reset nor 0x77 sent during it is left.
    EXPECT_EQ(0, codec.spi_chip_read_reg(0x9E, 0x03));
    codec.spi_close();
}

// The first byte is the register times two, plus one for a read: 0x10 gives 0x20 to write and 0x21
// to read, and 0x12 gives 0x25 to read. The counts include that byte, so three registers read give
// 4, while spi_read_reg returns the value itself.
TEST_F(Spi, AdcFramesCarryTheRegisterShiftedLeftWithTheReadBit) {
    codec.spi_open();
    EXPECT_EQ(2, codec.spi_write_reg(0x10, 0x22));
    const uint8_t pair[2] = {0x33, 0x44};
    EXPECT_EQ(3, codec.spi_write_regs(0x11, pair, 2));
    EXPECT_EQ(0, codec.spi_read_reg(0x10));
    // Filled with nines so that the zeros checked below must come from the transfer.
    uint8_t out[3] = {9, 9, 9};
    EXPECT_EQ(4, codec.spi_read_regs(0x12, out, 3));
    codec.spi_close();
    // No chip answers these frames on the board: they reach nobody and read 0.
    EXPECT_EQ((Lines{"xfer 2 2022/0000", "xfer 3 223344/000000", "xfer 2 2100/0000",
                     "xfer 4 250000/000000"}),
              transactions("cs49xxx_spi", 3));
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 0}), std::vector<uint8_t>(out, out + 3));

    // A closed device: nothing moves.
    EXPECT_EQ(-1, codec.spi_write_reg(0x10, 0x22));
    EXPECT_EQ(255, codec.spi_read_reg(0x10));
    EXPECT_EQ(255, codec.spi_chip_read_reg(0x9E, 0x03));
}

}  // namespace
