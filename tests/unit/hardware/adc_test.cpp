#include <array>
#include <string>

#include <gtest/gtest.h>

#include "../foundation/logcapture.h"
#include "ampboardclient.h"
#include "hardware/adc/adchandle2d.h"

// The housekeeping ADC read through libiio from the board's IIO device, whose raw readings the
// chip simulator sets (12 bits: 3300 mV over 4096 codes).
namespace {

constexpr int kTopCode = 4095;

class Adc : public testing::Test {
protected:
    void setRaw(int channel, long raw) { chips.call("adc", {{"channel", channel}, {"raw", raw}}); }

    AmpBoardClient chips;
};

TEST_F(Adc, EachChannelReadsItsOwnFileInMillivolts) {
    // Channel 0 sits behind a divider of 4, the rail (2) behind one of 11.
    const std::array<long, 8> raws = {2048, 100, 3103, 200, 300, 447, 400, 500};
    for (int channel = 0; channel < 8; ++channel)
        setRaw(channel, raws[static_cast<size_t>(channel)]);
    ADCHandle2d adc;
    const std::array<int, 8> expected = {6600, 80, 2499, 161, 241, 360, 322, 402};
    for (int channel = 0; channel < 8; ++channel)
        EXPECT_EQ(expected[static_cast<size_t>(channel)], adc.ReadChannel(channel)) << channel;
    std::array<int, 8> all{};
    adc.ReadAll(all);
    EXPECT_EQ(27489, all[2]) << "the rail in mV";
    EXPECT_EQ(360, all[5]) << "the knob as read";
}

TEST_F(Adc, SensorReadingsGiveTheLadderAndNtcTemperatures) {
    struct Case {
        long first;   // channel 1: raw, then mV
        long second;  // channel 3
        int ladder;   // GetTemperature: the larger reading's degrees, of those that read
        int ntc;      // ReadAll's entry 1: channel 1 through the NTC table
    };
    const Case cases[] = {
        {1510, 1614, 71, 70},      // 1216 and 1300 mV: the larger, 1300, counts
        {1509, 1509, 75, 70},      // 1215 mV
        {1132, 1132, 89, 25},      // 912 mV: the ladder's hottest bound
        {1131, 1131, 90, 25},      // 911 mV: below it
        {3637, 3637, 1, 0},        // 2930 mV: the ladder's top
        {3638, 3638, 0, 0},        // 2931 mV
        {3724, 3724, 0, -5},       // 3000 mV: 33000 ohms, above the NTC table
        {3080, 3080, 25, 25},      // 2481 mV: the NTC at 9996 ohms
        {3081, 3081, 24, 20},      // 2482 mV: 10013 ohms
        {373, 373, 90, 25},        // 300 mV: 330 ohms, below the NTC table's end
        {0, 2482, 44, -1},         // a shorted sensor: the other one (1999 mV) counts
        {2482, 0, 44, 40},         // the other one shorted
        {kTopCode, 1510, 74, -1},  // an open sensor: full scale (1216 mV the other)
        {99999, 2482, 44, -1},     // beyond the ADC's codes: full scale
        {1510, kTopCode, 74, 70},  // the other one open
        {0, kTopCode, -1, -1},     // neither reads
        {0, 0, -1, -1},
    };
    for (const Case& c : cases) {
        setRaw(1, c.first);
        setRaw(3, c.second);
        ADCHandle2d adc;
        EXPECT_EQ(c.ladder, adc.GetTemperature()) << c.first << " " << c.second;
        std::array<int, 8> all{};
        adc.ReadAll(all);
        EXPECT_EQ(c.ntc, all[1]) << c.first;
    }
}

TEST_F(Adc, ASensorWithoutReadingIsLoggedOncePerChange) {
    const LogCapture log;
    setRaw(1, 2482);
    ADCHandle2d adc;
    // Not fitted, fitted, then lost again: each change one line, however often it is read.
    const long raws[] = {0, 0, 0, 2482, 2482, kTopCode, kTopCode};
    for (const long raw : raws) {
        setRaw(3, raw);
        EXPECT_EQ(44, adc.GetTemperature()) << raw;
    }
    const std::string text = log.text();
    const auto count = [&text](const std::string& line) {
        size_t n = 0;
        for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(2u, count("the temperature sensor on channel 3 gives no reading")) << text;
    EXPECT_EQ(1u, count("the temperature sensor on channel 3 reads again")) << text;
    EXPECT_EQ(0u, count("the temperature sensor on channel 1")) << text;
}

TEST(AdcConversions, KnobStepsAndRawTexts) {
    struct Knob {
        int mv;
        int step;
    };
    // The monitoring loop's offset is 20 mV; 101 lets its halving average reach 100.
    for (const Knob& k :
         {Knob{3300, 0}, Knob{3280, 0}, Knob{3279, 0}, Knob{3250, 1}, Knob{360, 99}, Knob{359, 101},
          Knob{0, 101}, Knob{-2000000000, 101}, Knob{2000000000, 0}})
        EXPECT_EQ(k.step, ADCHandle2d::KnobToVolume(k.mv, 20)) << k.mv;

    struct Raw {
        const char* text;
        int index;
        int mv;
    };
    for (const Raw& r : {Raw{"2482\n", 1, 1999}, Raw{"2048", 0, 6600}, Raw{"4095", 5, 3299},
                         Raw{"1e30", 5, 3299}, Raw{"-7", 5, 0}, Raw{"nan", 5, 0}, Raw{"inf", 5, 0},
                         Raw{"-inf", 0, 0}, Raw{"volts", 5, 0}, Raw{"", 5, 0}})
        EXPECT_EQ(r.mv, ADCBase::RawToMillivolts(r.text, r.index)) << r.text;
}

}  // namespace
