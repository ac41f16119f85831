/*
 * Checks the readers of the GPIO key status file, a text of "btn name value" triples. Each case
 * writes a complete status file, readAll calls the readers one after another on it, and
 * expectReadings compares the collected results with the wanted ones. Since all readers run on
 * every content, a case also shows what the inputs it leaves out read as.
 */
#include "foundation/tools.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include "boardfiles.h"
#include "foundation/constants.h"

namespace {

// The cases fill this struct by position, so reordering the fields would silently shift their
// expected values.
struct Readings {
    // An input missing from the file reads as -1 for danDet and trigIn and as 0 for the others on
    // this line.
    int danDet, danDetActive, trigIn, inputDetect, ipReset, acDetect, protect, modeSwitches;
    int detect4, detect3, trigInOut, trigDet;  // from ReadTriggerAndInputKeys, each preset to -7
};

Readings readAll() {
    Readings r{};
    r.danDet = Tools::ReadDanDet();
    r.danDetActive = Tools::DanDetActive();
    r.trigIn = Tools::ReadTriggerIn();
    r.inputDetect = Tools::ReadInputDetectKeys();
    r.ipReset = Tools::ReadIpResetKey();
    r.acDetect = Tools::ReadAcDetect();
    r.protect = Tools::ReadProtectKey();
    r.modeSwitches = Tools::ReadOutputModeSwitches();
    // No case stores -7, so a -7 that survives the call shows that the output parameter was left
    // untouched.
    r.detect4 = r.detect3 = r.trigInOut = r.trigDet = -7;
    Tools::ReadTriggerAndInputKeys(r.detect4, r.detect3, r.trigInOut, r.trigDet);
    return r;
}

// EXPECT rather than ASSERT lets one run report every differing reader by name.
void expectReadings(const Readings& want, const Readings& got) {
    EXPECT_EQ(want.danDet, got.danDet) << "ReadDanDet";
    EXPECT_EQ(want.danDetActive, got.danDetActive) << "DanDetActive";
    EXPECT_EQ(want.trigIn, got.trigIn) << "ReadTriggerIn";
    EXPECT_EQ(want.inputDetect, got.inputDetect) << "ReadInputDetectKeys";
    EXPECT_EQ(want.ipReset, got.ipReset) << "ReadIpResetKey";
    EXPECT_EQ(want.acDetect, got.acDetect) << "ReadAcDetect";
    EXPECT_EQ(want.protect, got.protect) << "ReadProtectKey";
    EXPECT_EQ(want.modeSwitches, got.modeSwitches) << "ReadOutputModeSwitches";
    EXPECT_EQ(want.detect4, got.detect4) << "input_detect4";
    EXPECT_EQ(want.detect3, got.detect3) << "input_detect3";
    EXPECT_EQ(want.trigInOut, got.trigInOut) << "trig_in";
    EXPECT_EQ(want.trigDet, got.trigDet) << "trig_det";
}

class ToolsKeys : public testing::Test {
protected:
    KeepFile keepStatus{kGpioKeysPath};
};

TEST_F(ToolsKeys, ReadsEachInputFromTheStatusFile) {
    // Some wanted values combine inputs. inputDetect matches input_detect3 plus input_detect4: 1 +
    // 1 gives 2. modeSwitches packs sw_100v, sw_70v, sw_8o and sw_4o from bit 3 down to bit 0, so
    // 1 1 0 1 gives 8 + 4 + 1 = 13 and 1 0 1 0 gives 10. danDetActive is 1 in the cases where
    // dan_det reads 0 while acdet is non-zero.
    struct Case {
        const char* content;
        Readings want;
    } cases[] = {
        // The board's idle status.
        {"btn dan_det 1 btn trig_in 1 btn trig_det 1 btn input_detect3 1 btn input_detect4 1\n"
         "btn ipreset_key 1 btn acdet 1 btn protect 1 btn sw_100v 1 btn sw_70v 1 btn sw_8o 0 "
         "btn sw_4o 1\n",
         {1, 0, 1, 2, 1, 1, 1, 13, 1, 1, 1, 1}},
        {"btn dan_det 0 btn acdet 1", {0, 1, -1, 0, 0, 1, 0, 0, -7, -7, -7, -7}},
        {"btn sw_100v 1 btn sw_70v 0 btn sw_8o 1 btn sw_4o 0",
         {-1, 0, -1, 0, 0, 0, 0, 10, -7, -7, -7, -7}},
        {"btn trig_in 0 btn input_detect4 1 btn trig_det 2",
         {-1, 0, 0, 1, 0, 0, 0, 0, 1, -7, 0, 2}},
        // A later report of the same input overwrites an earlier one.
        {"btn dan_det 1 btn acdet 0 btn dan_det 0 btn acdet 1 btn acdet 5",
         {0, 1, -1, 0, 0, 5, 0, 0, -7, -7, -7, -7}},
        // Any white space; signs and trailing characters as a string-to-int conversion reads them.
        {"btn\tprotect\n-2\n\nbtn  input_detect3 +3 btn ipreset_key 4x",
         {-1, 0, -1, 3, 4, 0, -2, 0, -7, 3, -7, -7}},
        // A value that is no number, or a name with nothing after it, is no reading.
        {"btn dan_det abc btn acdet 1 btn trig_in 99999999999 btn protect",
         {-1, 0, -1, 0, 0, 1, 0, 0, -7, -7, -7, -7}},
        // A negative switch reading is shifted without overflow.
        {"btn sw_100v -1", {-1, 0, -1, 0, 0, 0, 0, -8, -7, -7, -7, -7}},
        {"", {-1, 0, -1, 0, 0, 0, 0, 0, -7, -7, -7, -7}},
    };
    for (const auto& c : cases) {
        // Names the failing content, as the expectations themselves sit in a shared helper.
        SCOPED_TRACE(c.content);
        writeFile(kGpioKeysPath, c.content);
        expectReadings(c.want, readAll());
    }
}

TEST_F(ToolsKeys, MissingStatusFileGivesTheDefaults) {
    // The removal has to succeed, or the old status would still be read.
    ASSERT_EQ(0, unlink(kGpioKeysPath));
    // These are the same values as for an empty file.
    expectReadings({-1, 0, -1, 0, 0, 0, 0, 0, -7, -7, -7, -7}, readAll());
}

}  // namespace
