#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "../control/hubfakes.h"
#include "../foundation/settingsdb.h"
#include "interfaces/text/apibroadcaster.h"
#include "interfaces/text/apicommand.h"
#include "interfaces/text/apicontrol.h"
#include "interfaces/web/webannouncements.h"
#include "interfaces/web/wshandle.h"

// The text command handlers as a connection runs them: lines typed on one connection, against
// the real hub and settings database, with the hardware faked (hubfakes), a second connection
// on the same broadcaster and a web user logged in, so that every push reaches the web
// placeholder.
namespace commandtest {

using hubfakes::Calls;
using Commands = std::vector<std::vector<std::string>>;

// A connection that keeps what it is sent.
class Connection : public ApiCommand {
public:
    Connection(ApiBroadcaster* broadcaster, const HubFaces& faces)
        : ApiCommand(broadcaster, faces) {
        joinBroadcaster();
    }
    ~Connection() override { leaveBroadcaster(); }

    int write(const char* data, int length) override {
        received.append(data, static_cast<size_t>(length));
        return length;
    }
    std::string take() { return std::exchange(received, {}); }
    // The line as a carrier hands it over, with its line end.
    void type(const std::string& line) {
        const std::string text = line + "\r\n";
        handleCommand(text.c_str(), static_cast<int>(text.size()));
    }

    std::string received;
};

// The web port's rendering of the feed, connected as the daemon connects it while this lives.
class ConnectedPages {
public:
    ConnectedPages() { ChangeFeed::settings().connect(&pages_); }
    ~ConnectedPages() { ChangeFeed::settings().disconnect(&pages_); }
    ConnectedPages(const ConnectedPages&) = delete;
    ConnectedPages& operator=(const ConnectedPages&) = delete;

private:
    WebAnnouncements pages_{SystemControl::getInstance().faces().network};
};

// The telnet-port server that IPPort and Telnet reach, connected to the hub on the program's
// first use, as the daemon's start-up connects it.
inline void connectTelnetServerOnce(SystemControl& hub) {
    static bool connected = false;
    if (!connected)
        ApiControl::getInstance().connect(hub.faces());
    connected = true;
}

// One line typed on the asking connection and what it must leave behind.
struct Case {
    Case(std::string line, std::string reply, std::string others, const char* push,
         std::optional<Calls> hardware = std::nullopt, std::string sql = "",
         std::string stored = "", Commands commands = {})
        : line(std::move(line)),
          reply(std::move(reply)),
          others(std::move(others)),
          push(push),
          hardware(std::move(hardware)),
          sql(std::move(sql)),
          stored(std::move(stored)),
          commands(std::move(commands)) {}

    std::string line;
    std::string reply;   // on the asker
    std::string others;  // on the second connection
    // Null: no push. Otherwise one "system_settings" push to the web page that holds this.
    const char* push;
    // The calls that reached the power manager (power, requests, policy) and the Dante module
    // (subscriptions); unchecked when absent.
    std::optional<Calls> hardware;
    // A query of the settings database and its answer.
    std::string sql;
    std::string stored;
    // The commands the board ran (its call log).
    Commands commands;
};

class CommandTest : public hubfakes::HubTest {
protected:
    void SetUp() override {
        HubTest::SetUp();
        connectTelnetServerOnce(hub);
        setWebLogin(hub, true);
        WSHandle::getInstance().TakeBroadcastMessages();
    }

    // Runs the cases in order, each on the state the ones before it left.
    void check(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.line);
            calls.clear();
            const CallLog board;
            asker.type(c.line);
            EXPECT_EQ(c.reply, asker.take());
            EXPECT_EQ(c.others, other.take());
            const std::vector<std::string> pushed = WSHandle::getInstance().TakeBroadcastMessages();
            if (!c.push) {
                EXPECT_TRUE(pushed.empty()) << pushed.front();
            } else {
                EXPECT_EQ(1u, pushed.size());
                for (const std::string& text : pushed) {
                    EXPECT_NE(std::string::npos, text.find("\"type\":\"system_settings\""));
                    EXPECT_NE(std::string::npos, text.find(c.push)) << text;
                }
            }
            if (c.hardware) {
                EXPECT_EQ(*c.hardware,
                          hubfakes::only(calls, {"device_poweron", "device_poweroff", "sendEvent",
                                                 "disarmCountdown", "armCountdown", "deviceMute",
                                                 "ConnectChannel", "DisconnectChannel"}));
            }
            if (!c.sql.empty()) {
                EXPECT_EQ(c.stored, settingsdb::cell(c.sql));
            }
            EXPECT_EQ(c.commands, board.calls());
        }
    }

    Connection asker{&ApiBroadcaster::getInstance(), hub.faces()};
    Connection other{&ApiBroadcaster::getInstance(), hub.faces()};
    ConnectedPages pages;
};

}  // namespace commandtest
