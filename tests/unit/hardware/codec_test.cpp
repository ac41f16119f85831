// The codec's start and shutdown on the simulated SPI board driver, and the audio chain's start
// at power-on as the output handle runs it.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../foundation/logcapture.h"
#include "foundation/clock.h"
#include "hardware/audio/cs42528.h"
#include "hardware/audio/outputhandle_2d.h"
#include "simulatedboard.h"

namespace {

constexpr const char* kSpi = "cs49xxx_spi";
const Lines kSelectCodec = {"request 40016b01 0", "request 40016b03 1"};

// A one-register read in its own claim of the driver: the register pointer, then the byte.
Lines readOf(const std::string& reg, const std::string& value) {
    return kSelectCodec + Lines{"xfer 2 9e" + reg + "/0000", "xfer 2 9f00/00" + value};
}

class Codec : public SimulatedBoard {
protected:
    void SetUp() override {
        // Made once per process; its construction holds the codec in reset.
        CS42528::getInstance();
        SimulatedBoard::SetUp();
        Clock::setSpeed(50);
    }
    void TearDown() override {
        Clock::setSpeed(1);
        SimulatedBoard::TearDown();
    }

    // The codec's registers of the start table, in its order.
    std::vector<unsigned> startRegisters() {
        std::vector<unsigned> values;
        for (const unsigned reg : {0x02u, 0x03u, 0x05u, 0x06u, 0x28u, 0x0Eu})
            values.push_back(chips.registers("codec", reg).front());
        return values;
    }
};

TEST_F(Codec, InitReleasesResetPulsesItAndWritesTheStartTableInOrder) {
    const LogCapture log;
    CS42528::getInstance().init();
    const Lines expected =
        Lines{"request 40046b04 1", "request 40046b04 0", "request 40046b04 1"} +
        readOf("01", "00") + kSelectCodec +
        Lines{"xfer 3 9e0220/000000", "xfer 3 9e0300/000000", "xfer 3 9e0501/000000",
              "xfer 3 9e0602/000000", "xfer 3 9e283f/000000", "xfer 3 9e0e00/000000"} +
        readOf("18", "00") + readOf("19", "00") + readOf("1a", "00") + readOf("1b", "00");
    EXPECT_EQ(expected, transactions(kSpi, 3));
    EXPECT_FALSE(chips.chip("codec")["reset"].get<bool>());
    EXPECT_EQ((std::vector<unsigned>{0x20, 0x00, 0x01, 0x02, 0x3F, 0x00}), startRegisters());
    EXPECT_TRUE(log.has("debug", "====== ChipID: 0x0 ====="));
    EXPECT_TRUE(log.has("debug", "====== 0x1A: 0x0 ====="));
}

TEST_F(Codec, ThePowerOnStartsTheChainAndThePowerOffHoldsTheCodecInReset) {
    OutputHandle_2D handle;
    EXPECT_EQ(0, handle.Init(1));
    // The program downloaded, the amplifier pair at step 0, the codec running.
    EXPECT_EQ(std::vector<unsigned>{1}, chips.registers("dsp", 0xF402));
    EXPECT_EQ(0x3Eu, chips.dspParam(3581));
    EXPECT_EQ(0x3Eu, chips.dspParam(3580));
    EXPECT_EQ((std::vector<unsigned>{0x20, 0x00, 0x01, 0x02, 0x3F, 0x00}), startRegisters());

    const uint64_t before = chips.mark();
    EXPECT_EQ(0, handle.CodecShutdown());
    EXPECT_EQ(Lines{"request 40046b04 0"}, transactions(kSpi, 3, before));
    EXPECT_TRUE(chips.chip("codec")["reset"].get<bool>());
    EXPECT_EQ((std::vector<unsigned>{0, 0, 0, 0, 0, 0}), startRegisters());
}

}  // namespace
