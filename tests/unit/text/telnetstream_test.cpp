/*
 * Checks how a Telnet stream separates what a user types from the protocol's commands. The filter
 * works in place on each receive, returns how many bytes of data remain at its front and appends
 * its answers to a separate string. State carries over between receives, so a command may be cut
 * anywhere. The second test adds the server's own steps, hiding and showing the input, whose
 * replies depend on what the client has answered so far.
 */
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
    // One stream serves all the receives, because it has to remember a command begun in an earlier
    // one.
    TelnetStream stream;
    Filtered out;
    // Each receive is copied, since the filter writes into the buffer it is given.
    for (std::string bytes : receives) {
        const size_t kept = stream.filter(bytes.data(), bytes.size(), out.replies);
        out.data += bytes.substr(0, kept);
    }
    return out;
}

TEST(TelnetStream, RefusesOptionsDropsCommandsAndKeepsData) {
    // Some literals are split because a hex escape takes every hex digit after it: \xf0 followed
    // directly by b would be read as one escape. The s suffix keeps the zero byte, which would
    // otherwise end the string.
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

// The password's echo: the offer when it is asked for, then what the client answers (each
// a receive, or "offer" and "read" for the server's own steps), and what goes back for each.
TEST(TelnetStream, OffersTheEchoWhileThePasswordIsRead) {
    // WILL and WONT are the server's side here, DO and DONT the client's answers.
    const std::string willEcho = "\xff\xfb\x01";
    const std::string wontEcho = "\xff\xfc\x01";
    const std::string doEcho = "\xff\xfd\x01";
    const std::string dontEcho = "\xff\xfe\x01";
    const struct {
        const char* what;
        std::vector<std::string> steps;
        std::string replies;
    } cases[] = {
        {"a client that takes the echo gets it back with the line end",
         {"offer", doEcho, "read", dontEcho},
         willEcho + wontEcho + "\r\n"},
        {"a client that never answers keeps its own echo", {"offer", "read"}, willEcho},
        {"a late answer is refused as any other", {"offer", "read", doEcho}, willEcho + wontEcho},
        {"a client that refuses gets nothing more", {"offer", dontEcho, "read"}, willEcho},
        {"a client that takes the echo back is answered",
         {"offer", doEcho, dontEcho, "read"},
         willEcho + wontEcho},
        {"DO ECHO before any offer is refused", {doEcho}, wontEcho},
        {"an offer is made once", {"offer", "offer", doEcho, doEcho}, willEcho},
        {"the next password is offered again",
         {"offer", doEcho, "read", dontEcho, "offer", doEcho, "read"},
         willEcho + wontEcho + "\r\n" + willEcho + wontEcho + "\r\n"},
        {"WILL ECHO of the client is refused", {"\xff\xfb\x01"}, dontEcho},
    };
    for (const auto& c : cases) {
        TelnetStream stream;
        std::string replies;
        for (std::string step : c.steps) {
            // Negotiation bytes begin with 0xff, so they cannot be mistaken for the two step
            // words. They hold no data, hence the 0 expected from the filter.
            if (step == "offer")
                stream.hideInput(replies);
            else if (step == "read")
                stream.showInput(replies);
            else
                EXPECT_EQ(0u, stream.filter(step.data(), step.size(), replies)) << c.what;
        }
        // Replies are compared as one string over all steps, so their order counts too.
        EXPECT_EQ(c.replies, replies) << c.what;
    }
}

}  // namespace
