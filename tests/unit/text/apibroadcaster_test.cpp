/*
 * Checks who receives a line from ApiBroadcaster, and in what order, with connections that append
 * what they are sent to one shared string. A Listener joins when built and leaves when destroyed,
 * so its scope decides which lines it hears.
 */
#include "interfaces/text/apibroadcaster.h"

#include <string>

#include <gtest/gtest.h>

#include "control/systemcontrol.h"
#include "interfaces/text/apicommand.h"

namespace {

// A connection that keeps what it is sent, tagged with its name so the order shows.
class Listener : public ApiCommand {
public:
    Listener(ApiBroadcaster* broadcaster, std::string& log, char tag)
        : ApiCommand(broadcaster, SystemControl::getInstance().faces()), log(log), tag(tag) {
        joinBroadcaster();
    }
    // Leaves while write is still this class's own and its members still exist.
    ~Listener() override { leaveBroadcaster(); }

    int write(const char* data, int length) override {
        log += tag;
        log.append(data, static_cast<size_t>(length));
        return length;
    }

private:
    std::string& log;
    const char tag;
};

TEST(ApiBroadcaster, FansOutInJoinOrderAndForgetsConnectionsThatLeave) {
    ApiBroadcaster broadcaster;
    std::string log;
    Listener a(&broadcaster, log, 'a');
    {
        Listener b(&broadcaster, log, 'b');
        Listener c(&broadcaster, log, 'c');
        // The asker b is answered first and not written to again; a and c follow in the order they
        // joined.
        b.replyAndBroadcast("Telnet %d\r\n", 1);
        EXPECT_EQ("bTelnet 1\r\naTelnet 1\r\ncTelnet 1\r\n", log);
        log.clear();
    }
    broadcaster.broadcast("%s", "Reboot\r\n");
    EXPECT_EQ("aReboot\r\n", log);
}

TEST(ApiBroadcaster, DisabledWritesOnlyTheReply) {
    ApiBroadcaster broadcaster;
    broadcaster.enabled = false;
    std::string log;
    Listener a(&broadcaster, log, 'a');
    Listener b(&broadcaster, log, 'b');
    // Switched off, the reply still reaches the asker, while broadcast and sendToAll write to
    // nobody.
    a.replyAndBroadcast("InputMute %d %s\r\n", 1, "on");
    broadcaster.broadcast("InputClip true\r\n");
    broadcaster.sendToAll("x", 1);
    EXPECT_EQ("aInputMute 1 on\r\n", log);
}

TEST(ApiBroadcaster, RemoveTakesEveryOccurrenceAndLongLinesArriveWhole) {
    ApiBroadcaster broadcaster;
    std::string log;
    Listener a(&broadcaster, log, 'a');
    // The constructor has joined already, so a is now listed twice and one removal must take both
    // entries.
    broadcaster.addCommand(&a);
    broadcaster.removeCommand(&a);
    broadcaster.broadcast("lost");
    EXPECT_EQ("", log);

    Listener b(&broadcaster, log, 'b');
    const std::string line(1000, 'y');
    // The "%%" becomes one "%", and the "%n" this makes must go out as plain text, not be
    // formatted a second time.
    broadcaster.broadcast("%s%%n\r\n", line.c_str());
    EXPECT_EQ("b" + line + "%n\r\n", log);
}

}  // namespace
