/*
 * Tests the pure text and number helpers: IPv4 and MAC checks, splitting, lower-casing and channel
 * pairing. They need no board files, so each test just passes literals in and compares the
 * results.
 */
#include "foundation/tools.h"

#include <climits>

#include <gtest/gtest.h>

namespace {

TEST(ToolsText, ChecksIpv4Texts) {
    // Surrounding spaces are accepted, tabs and line ends are not. A group of zeros such as 000
    // passes, while 01 fails for its leading zero.
    const char* valid[] = {
        "192.168.1.1", "  192.168.1.1  ", "0.0.0.0", "000.0.0.0", "255.255.255.255", "10.0.0.1 ",
    };
    const char* invalid[] = {
        "",
        "   ",
        "256.1.1.1",
        "01.2.3.4",
        "1.2.3",
        "1.2.3.4.5",
        "1..2.3",
        "1.2.3.",
        ".1.2.3",
        "1.2.3.4 x",
        "1.2.3.4\n",
        "\t1.2.3.4",
        "+1.2.3.4",
        "1.2.3.-4",
        "a.b.c.d",
        "1.2.3.4444",
        "99999999999999999999.1.1.1",
        "1.2.3.0x1",
        "1. 2.3.4",
    };
    for (const char* text : valid)
        EXPECT_TRUE(Tools::IsValidIp(text)) << '"' << text << '"';
    for (const char* text : invalid)
        EXPECT_FALSE(Tools::IsValidIp(text)) << '"' << text << '"';
    // Far longer than any address, to show that length alone is handled.
    EXPECT_FALSE(Tools::IsValidIp(std::string(200, '1')));
}

TEST(ToolsText, ChecksMacTexts) {
    EXPECT_TRUE(Tools::IsValidMac("00:1a:2B:3c:4D:5e"));
    EXPECT_TRUE(Tools::IsValidMac("ff:FF:00:99:aA:Bb"));
    // Unlike the IP check, no blanks are tolerated. "001a:2B:3c:4D:5e:" has the right 17
    // characters and five colons, but in the wrong places.
    const char* invalid[] = {
        "00-1a-2B-3c-4D-5e",  "00:1a:2B:3c:4D:5G",   "00:1a:2B:3c:4D:5",
        "00:1a:2B:3c:4D:5e0", "001a:2B:3c:4D:5e:",   "",
        " 0:1a:2B:3c:4D:5e",  "00:1a:2B:3c:4D:5e\n",
    };
    for (const char* text : invalid)
        EXPECT_FALSE(Tools::IsValidMac(text)) << '"' << text << '"';
}

TEST(ToolsText, SplitsAsDelimitedReadsDo) {
    using Pieces = std::vector<std::string>;
    // A trailing delimiter adds no empty piece, whereas leading and doubled ones do. Hence ","
    // gives one empty piece and "" gives none.
    EXPECT_EQ((Pieces{"a", "", "b"}), Tools::SplitString("a,,b,", ','));
    EXPECT_EQ((Pieces{}), Tools::SplitString("", ','));
    EXPECT_EQ((Pieces{"abc"}), Tools::SplitString("abc", ','));
    EXPECT_EQ((Pieces{""}), Tools::SplitString(",", ','));
    EXPECT_EQ((Pieces{"", "x", "y z"}), Tools::SplitString(",x,y z", ','));
}

TEST(ToolsText, LowersAndPairsChannels) {
    // The byte \xc4 lies outside ASCII and must pass through unchanged.
    EXPECT_EQ("abc-xyz 09 \xc4", Tools::ToLower("AbC-XyZ 09 \xc4"));
    // Both results name the same pair: 4 and 5 each give 4 and 5. Negative numbers round towards
    // the lower even one, so -1 gives -2, and INT_MAX is odd, so rounding up cannot overflow.
    struct Case {
        int n, down, up;
    } cases[] = {{0, 0, 1}, {1, 0, 1},    {4, 4, 5},
                 {5, 4, 5}, {-1, -2, -1}, {INT_MAX, INT_MAX - 1, INT_MAX}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.down, Tools::RoundDownToEven(c.n)) << c.n;
        EXPECT_EQ(c.up, Tools::RoundUpToOdd(c.n)) << c.n;
    }
}

}  // namespace
