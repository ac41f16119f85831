/*
 * Drives the GPIO functions against a fake sysfs pin and checks the exact bytes that reach its
 * files, the results returned and the error lines logged. The fixture builds the pin's directory
 * with a value and a direction file before each test and clears it afterwards, whatever a test has
 * put in place of the value file. The export file is shared with the rest of the board's tree, so
 * a KeepFile member holds it for the length of each test. A LogCapture must be made before the
 * calls it is to judge, as it shows only what is logged after it.
 */
#include "foundation/gpio.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "boardfiles.h"
#include "logcapture.h"

namespace {

constexpr const char* kExport = "/sys/class/gpio/export";
// A pin of the board's fake sysfs that no other test uses.
constexpr int kPin = 900;
// Spells out kPin's number, so the two must change together.
const std::string kPinDir = "/sys/class/gpio/gpio900";

class Gpio : public testing::Test {
protected:
    void SetUp() override {
        mkdir(kPinDir.c_str(), 0755);
        writeFile(kPinDir + "/value", "0\n");
        writeFile(kPinDir + "/direction", "in\n");
    }
    void TearDown() override {
        // A test may have put a symlink or a directory here. unlink takes a file or the link
        // itself, never its target, and rmdir takes an empty directory; the call that does not fit
        // fails, and its result is ignored.
        unlink((kPinDir + "/value").c_str());
        rmdir((kPinDir + "/value").c_str());
        unlink((kPinDir + "/direction").c_str());
        rmdir(kPinDir.c_str());
    }
    KeepFile keepExport{kExport};
};

TEST_F(Gpio, WritesPinNumbersDirectionsAndValuesWithoutLineEnds) {
    ExportGpio(134);
    EXPECT_EQ("134", readFile(kExport));
    ExportGpio(-5);
    EXPECT_EQ("-5", readFile(kExport));

    SetDirectionOut(kPin);
    EXPECT_EQ("out", readFile(kPinDir + "/direction"));
    SetDirectionIn(kPin);
    EXPECT_EQ("in", readFile(kPinDir + "/direction"));

    EXPECT_EQ(0, SetGpioValue(kPin, 1));
    EXPECT_EQ("1", readFile(kPinDir + "/value"));
    EXPECT_EQ(0, SetGpioValue(kPin, 0));
    EXPECT_EQ("0", readFile(kPinDir + "/value"));
    // The text goes through unchanged, so this line end is the caller's own.
    EXPECT_EQ(0, WriteGpioValue(kPin, "1\n"));
    EXPECT_EQ("1\n", readFile(kPinDir + "/value"));
}

TEST_F(Gpio, ReadsTheLevelAsItsCharacterCode) {
    writeFile(kPinDir + "/value", "1\n");
    // The result is the character's code, '1' being 49 and '0' 48. A low level is therefore not 0,
    // which is what a failed read gives.
    EXPECT_EQ(49, ReadGpioValue(kPin));
    writeFile(kPinDir + "/value", "0\n");
    EXPECT_EQ(48, ReadGpioValue(kPin));
    // The model strap of the board's template reads high.
    EXPECT_EQ(49, ReadGpioValue(134));
}

TEST_F(Gpio, ExportingAnExportedPinIsSilent) {
    LogCapture log;
    ExportGpio(kPin);
    ExportGpio(kPin);
    SetDirectionIn(kPin);
    EXPECT_EQ(48, ReadGpioValue(kPin));
    EXPECT_EQ("", log.text());
}

TEST_F(Gpio, MissingFilesAreLoggedAndReported) {
    LogCapture log;
    // A failed read gives 0, while a write to a file that cannot be opened gives -1.
    EXPECT_EQ(0, ReadGpioValue(901));
    EXPECT_EQ(-1, WriteGpioValue(901, "1"));
    EXPECT_EQ(-1, SetGpioValue(-3, 1));
    SetDirectionOut(901);
    SetDirectionIn(-3);
    EXPECT_TRUE(log.has("error", "Failed to open file: /sys/class/gpio/gpio901/value"));
    EXPECT_TRUE(log.has("error", "Failed to open file: /sys/class/gpio/gpio-3/value"));
    EXPECT_TRUE(log.has("error", "Faile to open file: /sys/class/gpio/gpio901/direction"));
    EXPECT_TRUE(log.has("error", "Faile to open file: /sys/class/gpio/gpio-3/direction"));
    EXPECT_FALSE(readFile("/sys/class/gpio/gpio901/direction").has_value());

    unlink(kExport);
    ExportGpio(kPin);
    EXPECT_TRUE(log.has("error", "Faile to open file: /sys/class/gpio/export"));
    // The export file must not be created by the attempt to write it.
    EXPECT_FALSE(readFile(kExport).has_value());
}

TEST_F(Gpio, RefusedWritesAndFailedReadsAreLogged) {
    // /dev/full refuses every write; a directory opens but cannot be read.
    const std::string value = kPinDir + "/value";
    unlink(value.c_str());
    ASSERT_EQ(0, symlink("/dev/full", value.c_str()));
    LogCapture log;
    // The open succeeds and only the write fails: that is logged, but the result stays 0.
    EXPECT_EQ(0, SetGpioValue(kPin, 1));
    EXPECT_TRUE(log.has("error", "Failed to write: " + value));

    unlink(value.c_str());
    ASSERT_EQ(0, mkdir(value.c_str(), 0755));
    EXPECT_EQ(0, ReadGpioValue(kPin));
    EXPECT_TRUE(log.has("error", "Failed to read: " + value));
}

}  // namespace
