#include "interfaces/text/telnetstream.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace std::string_literals;

struct Filtered {
    std::string data;
    std::string replies;
};

// Plays the receives in turn through one stream.
Filtered play(const std::vector<std::string>& receives) {
    TelnetStream stream;
    Filtered out;
    for (std::string bytes : receives) {
        const size_t kept = stream.filter(bytes.data(), bytes.size(), out.replies);
        out.data += bytes.substr(0, kept);
    }
    return out;
}

TEST(TelnetStream, RefusesOptionsDropsCommandsAndKeepsData) {
    const struct {
        const char* what;
        std::vector<std::string> receives;
        std::string data;
        std::string replies;
    } cases[] = {
        {"plain text", {"help\r\n"}, "help\r\n", ""},
        {"DO SGA is refused, its 0x03 is no data",
         {"\xff\xfd\x03help\n"},
         "help\n",
         "\xff\xfc\x03"},
        {"WILL is refused with DONT", {"\xff\xfb\x18x"}, "x", "\xff\xfe\x18"},
        {"WONT and DONT need no answer", {"\xff\xfc\x01\xff\xfe\x01x"}, "x", ""},
        {"a client's opening",
         {"\xff\xfd&\xff\xfb&\xff\xfd\x03\xff\xfb\x18\xff\xfb\x1f"
          "admin\r\n"},
         "admin\r\n",
         "\xff\xfc&\xff\xfe&\xff\xfc\x03\xff\xfe\x18\xff\xfe\x1f"},
        {"subnegotiation dropped",
         {"a\xff\xfa\x18\x00xterm\xff\xf0"
          "b"s},
         "ab",
         ""},
        {"IAC inside a subnegotiation",
         {"\xff\xfa\x18\xff\xffz\xff\xf0"
          "b"},
         "b",
         ""},
        {"IAC IAC is a data byte",
         {"a\xff\xff"
          "b"},
         "a\xff"
         "b",
         ""},
        {"IAC IP is the interrupt", {"a\xff\xf4"}, "a\x03", ""},
        {"other commands dropped",
         {"a\xff\xf1\xff\xf6"
          "b"},
         "ab",
         ""},
        {"split across receives", {"he\xff", "\xfd", "\x03lp\n"}, "help\n", "\xff\xfc\x03"},
        {"subnegotiation across receives", {"\xff\xfa", "\x1fxx\xff", "\xf0ok"}, "ok", ""},
        {"a lone 0x03 stays data", {"a\x03"}, "a\x03", ""},
    };
    for (const auto& c : cases) {
        const Filtered out = play(c.receives);
        EXPECT_EQ(c.data, out.data) << c.what;
        EXPECT_EQ(c.replies, out.replies) << c.what;
    }
}

}  // namespace
