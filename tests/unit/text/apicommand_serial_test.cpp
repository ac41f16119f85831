// SERC with the hub: only a whole accepted set pushes the serial port group to a logged-in web
// page, after its announcement.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../control/hubtest.h"
#include "commandtest.h"
#include "interfaces/web/wshandle.h"
#include "recorder.h"

namespace {

using Texts = std::vector<std::string>;

TEST(ApiSercSet, PushesTheGroupAfterAWholeSetOnly) {
    SystemControl& hub = freshHub();
    const commandtest::ConnectedPages pages;
    ApiBroadcaster::getInstance().enabled = true;
    setWebLogin(hub, true);
    // Throws away messages left from earlier, so that the first case counts only its own.
    WSHandle::getInstance().TakeBroadcastMessages();
    // The cases run in order on one hub: the query shows the starting values, the bad parity is
    // answered with the error alone, and the accepted set announces its four fields, each on a
    // line.
    struct Case {
        std::string line;
        std::string reply;
        bool pushed;
    } cases[] = {
        {"SERC [sta]\r\n", "SERC[115200,8,N,1]\r\n", false},
        {"SERC [9600,8,X,1]\r\n", "Invalid Parity:X\r\n", false},
        {"SERC [9600,8,E,2]\r\n",
         "SerialBaud 9600\r\nSerialData 8\r\nSerialParity E\r\nSerialStop 2\r\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // A new one for each case, so written holds this reply alone.
        Recorder connection;
        connection.handleCommand(c.line.c_str(), static_cast<int>(c.line.size()));
        EXPECT_EQ(c.reply, connection.written);
        // Taking also empties the queue, which keeps one case's pushes out of the next.
        const Texts pushes = WSHandle::getInstance().TakeBroadcastMessages();
        if (c.pushed) {
            // Stops here if there is no push, before pushes[0] is read.
            ASSERT_EQ(1u, pushes.size());
            EXPECT_NE(std::string::npos, pushes[0].find(R"("type":"serial_port_settings")"));
            EXPECT_NE(std::string::npos, pushes[0].find(R"("baudrate":"9600")"));
        } else {
            EXPECT_EQ(Texts{}, pushes);
        }
    }
    // The hub is shared by the whole process, so the login must not stay on for later tests.
    setWebLogin(hub, false);
}

// CSpara, the twin that no table entry reaches: the same checks and store, its asker alone
// answered, nothing announced or pushed.
TEST(ApiCsParaSet, AnswersTheAskerAloneAndPushesNothing) {
    SystemControl& hub = freshHub();
    const commandtest::ConnectedPages pages;
    ApiBroadcaster::getInstance().enabled = true;
    setWebLogin(hub, true);
    WSHandle::getInstance().TakeBroadcastMessages();
    struct Case {
        std::string args;
        std::string reply;
        // The rows build on each other. Each refused one leaves 115200, and the last query reads
        // back the 9600 stored by the row before it.
        std::string baudrate;  // stored afterwards
    } cases[] = {
        {" [sta]", "CSpara[115200,8,N,1]\r\n", "115200"},
        {"", "Invalid value\r\n", "115200"},
        {" 9600,8,N,1", "Invalid value\r\n", "115200"},
        {" [9600,8,N]", "Invalid format\r\n", "115200"},
        {" [9600,8,X,1]", "Invalid Parity:X\r\n", "115200"},
        {" [9600,8,E,2]", "CSpara[9600,8,E,2]\r\n", "9600"},
        {" [sta]", "CSpara[9600,8,E,2]\r\n", "9600"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        commandtest::Connection asker(&ApiBroadcaster::getInstance(), hub.faces());
        // Joined to the same broadcaster, so an announcement would show up here.
        commandtest::Connection other(&ApiBroadcaster::getInstance(), hub.faces());
        asker.ApiCsParaSet(c.args);
        EXPECT_EQ(c.reply, asker.take());
        EXPECT_EQ("", other.take());
        EXPECT_EQ(Texts{}, WSHandle::getInstance().TakeBroadcastMessages());
        // Read from the settings themselves, so a refused line that stored its speed all the same
        // would be noticed.
        EXPECT_EQ(c.baudrate, hub.faces().network.GetSerialPortSetting().baudrate);
    }
    setWebLogin(hub, false);
}

}  // namespace
