/*
 * Exercises reading and writing of the serial number and MAC address that sit at fixed offsets in
 * the flash image file. The tests plant bytes in the image or let Tools change it, then read the
 * file back. The write tests compare the whole image with a copy taken beforehand, so a stray byte
 * anywhere fails them, not just one in the field under test.
 */
#include "foundation/tools.h"

#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "boardfiles.h"
#include "foundation/constants.h"
#include "logcapture.h"

namespace {

// The board's 2 MiB flash image, put back after every test.
class ToolsFlash : public testing::Test {
protected:
    static std::string image() { return readFile(kFlashPath).value(); }
    // Rewrites the whole file with the bytes overlaid at the offset. The image keeps its size as
    // long as offset plus length stays within it; a longer run would extend the file.
    static void writeAt(long offset, const std::string& bytes) {
        std::string content = image();
        content.replace(static_cast<size_t>(offset), bytes.size(), bytes);
        writeFile(kFlashPath, content);
    }
    KeepFile keepImage{kFlashPath};
};

TEST_F(ToolsFlash, ReadsTheSerialNumberUpToItsFirstNul) {
    EXPECT_EQ("Z100SIM000001", Tools::readSerialNumber());
    // Each stored value fills the 64-byte field exactly, for example 5 + 59. The explicit length 5
    // keeps the bytes behind the embedded NUL, which a plain literal would drop.
    struct Case {
        std::string stored, read;
    } cases[] = {
        {std::string("ABC") + std::string(61, '\0'), "ABC"},
        {std::string(64, 'S'), std::string(64, 'S')},
        {std::string("AB\0CD", 5) + std::string(59, 'x'), "AB"},
        {std::string(64, '\0'), ""},
    };
    // The 64 'S' bytes hold no NUL, so only the length limit can keep TAIL out of that result.
    for (const auto& c : cases) {
        writeAt(kFlashSerialOffset, c.stored);
        // What follows the 64 bytes is never part of the number.
        writeAt(kFlashSerialOffset + 64, "TAIL");
        EXPECT_EQ(c.read, Tools::readSerialNumber());
    }
}

TEST_F(ToolsFlash, ShortImageGivesWhatWasRead) {
    // The image now ends three bytes into the field, so the read comes up short but still yields
    // those three.
    std::string content = image().substr(0, kFlashSerialOffset) + "ABC";
    writeFile(kFlashPath, content);
    LogCapture log;
    EXPECT_EQ("ABC", Tools::readSerialNumber());
    EXPECT_TRUE(log.has("info", "Failed to read serial number from mtdblock0"));
}

TEST_F(ToolsFlash, WritesTheSerialNumberCutAndPaddedTo64Bytes) {
    const std::string before = image();
    struct Case {
        std::string written, stored;
    } cases[] = {
        {std::string(64, 'A') + "BCDEF0", std::string(64, 'A')},
        {"Z200X", "Z200X" + std::string(59, '\0')},
        {"", std::string(64, '\0')},
    };
    for (const auto& c : cases) {
        Tools::writeSerialNumber(c.written);
        const std::string after = image();
        ASSERT_EQ(before.size(), after.size());
        EXPECT_EQ(c.stored, after.substr(kFlashSerialOffset, 64));
        // Every round compares with the first copy, which works because the rounds differ only
        // inside the serial field.
        std::string expected = before;
        expected.replace(kFlashSerialOffset, 64, c.stored);
        EXPECT_TRUE(expected == after) << "bytes outside the serial number changed";
    }
    // The last round stored 64 NULs, which read back as an empty number.
    EXPECT_EQ("", Tools::readSerialNumber());
}

TEST_F(ToolsFlash, WritesTheMacInPlaceAndNothingElse) {
    const std::string before = image();
    // The length 6 is needed because the MAC starts with a NUL byte.
    ASSERT_EQ(std::string("\x00\x1c\xc2\x10\x20\x30", 6), before.substr(kFlashMacOffset, 6));
    Tools::WriteMacAddress("0A:1b:2C:3d:4E:5f");
    const std::string after = image();
    ASSERT_EQ(before.size(), after.size());
    EXPECT_EQ(std::string("\x0a\x1b\x2c\x3d\x4e\x5f", 6), after.substr(kFlashMacOffset, 6));
    // With the old MAC put back, the copy must equal the earlier image unless something else
    // changed.
    std::string rest = after;
    rest.replace(kFlashMacOffset, 6, before.substr(kFlashMacOffset, 6));
    EXPECT_TRUE(before == rest) << "bytes outside the MAC changed";
    EXPECT_NE(0, access("/media/userdata/mac.bin", F_OK));
    EXPECT_EQ("Z100SIM000001", Tools::readSerialNumber());
}

TEST_F(ToolsFlash, RefusesAMalformedMacText) {
    const std::string before = image();
    LogCapture log;
    // In turn: five groups, wrong separators, a non-hex last digit, no text at all.
    for (const char* text : {"0A:1b:2C:3d:4E", "0A-1b-2C-3d-4E-5f", "0A:1b:2C:3d:4E:5g", ""})
        Tools::WriteMacAddress(text);
    EXPECT_TRUE(before == image());
    EXPECT_TRUE(log.has("error", "Invalid MAC address: 0A:1b:2C:3d:4E"));
}

}  // namespace
