// The output processing setters: what reaches the DSP for EQ bands, filters, delay, attenuator
// and limiter, and what is stored.
#include <string>

#include <gtest/gtest.h>

#include "foundation/settingtables.h"
#include "hubfakes.h"

namespace {

using hubfakes::Calls;
using hubfakes::HubTest;
using hubfakes::outputDelay;

// Reads a single column of the stored output row, so a test can check the database apart from the
// hub's records. The row id is the output index counted from 0, and the column name goes into the
// SQL text as it is.
std::string oadj(const std::string& column, int output) {
    return settingsdb::cell("SELECT " + column +
                            " FROM oadjsetting WHERE id=" + std::to_string(output));
}

// The numbers in a SetEQ call are output, band, frequency, Q, gain and on/off. The value "yes" is
// accepted, but since it is not "enable" the band is written flat and off. Once enabled, the band
// uses its stored frequency 100, and a Q of "2.5" reaches the DSP as 2 while the database and the
// hub's record keep "2.5".
TEST_F(HubTest, EqBandsAreStoredAsGivenAndAppliedAsWholeNumbersOrFlat) {
    const LogCapture lines;
    EXPECT_EQ(1, hub.faces().outputs.SetOutputEQ(0, 0, "enabled", "yes"));
    EXPECT_TRUE(lines.has("debug", "Set Output1 EQ1 yes"));
    EXPECT_EQ(1, hub.faces().outputs.SetOutputEQ(0, 0, "enabled", "enable"));
    EXPECT_EQ(1, hub.faces().outputs.SetOutputEQ(0, 0, "quratio", "2.5"));
    EXPECT_EQ(1, hub.faces().outputs.SetOutputEQ(0, 0, "gain", "-6"));
    EXPECT_EQ((Calls{"SetEQ 0 0 20 1 0 0", "SetEQ 0 0 100 1 0 1", "SetEQ 0 0 100 2 0 1",
                     "SetEQ 0 0 100 2 -6 1"}),
              calls);
    EXPECT_EQ("2.5", settingsdb::cell("SELECT quratio FROM eqinfosetting WHERE id=0"));
    EXPECT_EQ("2.5", hub.faces().outputs.GetOutputSetting(0).bands[0].quratio);

    // Stored, not applied, by the web page's own path.
    calls.clear();
    // Moves band 1 off its default of 500, which gives the reset below something to undo.
    EXPECT_EQ(1, hub.faces().outputs.UpdateOutputEqInfo(0, 1, "freq", "250"));
    EXPECT_TRUE(calls.empty());

    // The reset: every band of the output back to its default, written flat.
    EXPECT_EQ(1, hub.faces().outputs.ApplyOutputEq(0));
    // One call for each of the five bands, in band order; band 1 is back at 500 although 250 was
    // stored just before.
    EXPECT_EQ((Calls{"SetEQ 0 0 100 1 0 0", "SetEQ 0 1 500 1 0 0", "SetEQ 0 2 1000 1 0 0",
                     "SetEQ 0 3 5000 1 0 0", "SetEQ 0 4 10000 1 0 0"}),
              calls);
    EXPECT_EQ(
        (settingsdb::Rows{{"disable", "100", "1", "0"},
                          {"disable", "500", "1", "0"},
                          {"disable", "1000", "1", "0"},
                          {"disable", "5000", "1", "0"},
                          {"disable", "10000", "1", "0"}}),
        settingsdb::query(
            "SELECT enabled, freq, quratio, gain FROM eqinfosetting WHERE id < 5 ORDER BY id"));
}

// Setting only the slope also stores h_enabled as "enable", and the call ends in 1. Its other
// numbers are output, frequency, gain and slope.
TEST_F(HubTest, AFilterParameterSwitchesTheFilterOnAndAnUnchangedOneWritesNothing) {
    EXPECT_EQ(1, hub.faces().outputs.SetOutputHpbf(0, "slope", "18"));
    EXPECT_EQ("enable", oadj("h_enabled", 0));
    EXPECT_EQ("18", oadj("h_slope", 0));
    EXPECT_EQ(Calls{"SetHighPassFilter 0 100 0 18 1"}, calls);

    calls.clear();
    // The slope is already 18, so the result is 0 and no high-pass call shows up in the list
    // checked below.
    EXPECT_EQ(0, hub.faces().outputs.SetOutputHpbf(0, "slope", "18"));
    EXPECT_EQ(1, hub.faces().outputs.SetOutputLpbf(1, "gain", "-3"));
    EXPECT_EQ(1, hub.faces().outputs.SetOutputLpbf(1, "enabled", "disable"));
    EXPECT_EQ((Calls{"SetLowPassFilter 1 12000 -3 6 1", "SetLowPassFilter 1 12000 -3 6 0"}), calls);

    calls.clear();
    // This puts the high-pass filter back to its defaults: the slope goes from 18 to 6 and the
    // filter is off, both in the DSP and in the database.
    EXPECT_EQ(0, hub.faces().outputs.SaveOutputHpf(0));
    EXPECT_EQ(Calls{"SetHighPassFilter 0 100 0 6 0"}, calls);
    EXPECT_EQ("disable", oadj("h_enabled", 0));
    EXPECT_EQ("6", oadj("h_slope", 0));
}

// The delay is stored as text with six decimals, such as "5.500000", so a text comparison would
// take a repeated 5 for a change. Of the four settings 5, 5, 5.5 and 5, the second returns 0 and
// sends nothing, which leaves three calls.
TEST_F(HubTest, TheDelayIsComparedAsADecimal) {
    EXPECT_EQ(1, hub.faces().outputs.SetOutputNumber(1, outputDelay(), 5));
    EXPECT_EQ(0, hub.faces().outputs.SetOutputNumber(1, outputDelay(), 5));
    EXPECT_EQ(1, hub.faces().outputs.SetOutputNumber(1, outputDelay(), 5.5));
    EXPECT_EQ("5.500000", oadj("delay", 1));
    EXPECT_EQ("5.500000", hub.faces().outputs.GetOutputSetting(1).delay);
    EXPECT_EQ("0", hub.faces().outputs.GetOutputSetting(0).delay);
    EXPECT_EQ(1, hub.faces().outputs.SetOutputNumber(1, outputDelay(), 5));
    EXPECT_EQ((Calls{"SetDelay 1 5", "SetDelay 1 5.5", "SetDelay 1 5"}), calls);
}

TEST_F(HubTest, TheAttenuatorKeepsItsDecimalLevelThroughAMuteChange) {
    EXPECT_EQ(1, hub.faces().outputs.SetOutputAttenuator(0, -12.5));
    // Unchanged: written again, nothing stored.
    EXPECT_EQ(0, hub.faces().outputs.SetOutputAttenuator(0, -12.5));
    // The mute call has to send a level as well and takes the stored one. It must stay -12.5 and
    // not be cut to a whole number, or muting and unmuting would change the volume.
    EXPECT_EQ(1, hub.faces().outputs.SetOutputAttenuatorMute(0, 1));
    EXPECT_EQ("mute", oadj("atte_mute", 0));
    EXPECT_EQ("mute", hub.faces().outputs.GetOutputSetting(0).atte_mute);
    EXPECT_EQ(1, hub.faces().outputs.SetOutputAttenuatorMute(0, 0));
    EXPECT_EQ((Calls{"SetAttenuator 0 -12.5 0", "SetAttenuator 0 -12.5 0",
                     "SetAttenuator 0 -12.5 1", "SetAttenuator 0 -12.5 0"}),
              calls);
    EXPECT_EQ("-12.500000", oadj("atte_level", 0));

    // A stored level that is no number is logged and replaced.
    std::vector<OutputSetting> restored = hub.faces().outputs.GetOutputSettings();
    // Index 3 is the output that the log line below calls 4, as messages count outputs from 1.
    restored[3].atte_level = "loud";
    ASSERT_EQ(0, restoreSection(restored));
    const LogCapture lines;
    EXPECT_EQ(1, hub.faces().outputs.SetOutputAttenuator(3, -6));
    EXPECT_EQ("-6.000000", oadj("atte_level", 3));
    EXPECT_TRUE(lines.has("debug", "stored atte_level \"loud\" of output 4 is not a number"));
}

TEST_F(HubTest, TheLimiterIsAppliedWithinItsRangeAndNeverStored) {
    const settingsdb::Rows before = settingsdb::dump();
    // All three limiter calls return 0, so the result does not tell a refused value from an
    // applied one. The call list does: -81 and 1 lie outside the range and never reach the DSP,
    // while -10 does.
    EXPECT_EQ(0, daemonBoardHub().powerOn.SetOutputLimiter(0, -81));
    EXPECT_EQ(0, daemonBoardHub().powerOn.SetOutputLimiter(0, 1));
    EXPECT_EQ(0, daemonBoardHub().powerOn.SetOutputLimiter(1, -10));
    EXPECT_EQ(Calls{"SetLimiter 1 -10"}, calls);
    // Comparing the dump of the database taken before with one taken now would reveal a change in
    // any table it covers.
    EXPECT_EQ(before, settingsdb::dump());
}

}  // namespace
