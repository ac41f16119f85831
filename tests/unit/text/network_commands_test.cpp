// The device information, network and service commands: answers on the asking and on another
// connection, pushes, what they store and which scripts the board ran. The telnet-port server's
// restart and stop run on the whole program (tests/e2e/test_commands_network.py).
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "commandtest.h"

namespace {

using commandtest::Case;
using commandtest::Commands;
using commandtest::CommandTest;

// Each query reads a single value, which a case compares after its line has run. After a refused
// line it shows that the old value is still stored.
constexpr const char* kStaticIp = "SELECT value FROM config_settings WHERE key='static_ip'";
constexpr const char* kStaticNetmask =
    "SELECT value FROM config_settings WHERE key='static_netmask'";
constexpr const char* kStaticGateway =
    "SELECT value FROM config_settings WHERE key='static_gateway'";
// The port is stored as a number, so "0024" typed on the connection is read back here as 24.
constexpr const char* kTelnetPort = "SELECT port FROM telnet_setting";
constexpr const char* kSshEnabled = "SELECT enabled FROM ssh_setting";
constexpr const char* kTelnetEnabled = "SELECT enabled FROM telnet_setting";

// Switching to DHCP must run the network script first and restart nginx second. The whole command
// log is compared, so a missing, extra or swapped command fails the case.
const Commands kDhcpScript = {{"device_network_config.sh", "dhcp"},
                              {"/etc/init.d/S50nginx", "restart"}};

// A name is matched by its beginning, which is why "Typeface" is answered like "Type". An invalid
// command is answered with the arguments alone, without the command's name: "System info" gives
// "Invalid Command: info".
TEST_F(CommandTest, IdentityCommandsAnswerTheAskerOnly) {
    check({
        {"Version", "Version V1_0.0.9\r\n", "", nullptr},
        {"Type", "Model WJ-ZEPH-B7732\r\n", "", nullptr},
        {"Typeface", "Model WJ-ZEPH-B7732\r\n", "", nullptr},
        {"System", "Invalid Command:\r\n", "", nullptr},
        {"System info", "Invalid Command: info\r\n", "", nullptr},
        {"IPCFG",
         "MacAddr 00:1c:c2:10:20:30\r\nIPAddr 192.168.1.100\r\nNetmask 255.255.255.0\r\n"
         "Gateway 192.168.1.1\r\nTelnet 23\r\nHTTP 80\r\n",
         "", nullptr},
    });
}

// The status is one block of lines in a fixed order, with the output type last. A mode outside the
// four known ones, here "2 Ohm", adds no line at all, so the answer then ends with the host name.
TEST_F(CommandTest, SystemStatusEndsWithTheOutputTypeOfAKnownMode) {
    const struct {
        const char* mode;
        const char* line;
    } modes[] = {{"4 Ohm", "OutputType 4Ohms\r\n"},
                 {"8 Ohm", "OutputType 8Ohms\r\n"},
                 {"100V", "OutputType 100V\r\n"},
                 {"70V", "OutputType 70V\r\n"},
                 {"2 Ohm", ""}};
    // A pattern is needed because the up time differs from run to run; the rest of the block is
    // fixed.
    const std::regex status(
        "Model WJ-ZEPH-B7732\r\nMacAddr 00:1c:c2:10:20:30\r\nIPAddr 192.168.1.100\r\n"
        "Netmask 255.255.255.0\r\nGateway 192.168.1.1\r\nHTTP 80\r\nTelnet 23\r\n"
        "Version V1_0.0.9\r\nOnUpTime [0-9]+:[0-9]{2}:[0-9]{2}:[0-9]{2}\r\n"
        "Hostname WJ-ZEPH-B7732\r\n");
    for (const auto& m : modes) {
        daemonBoardHub().reports.SetAmpMode(m.mode);
        asker.type("System sta");
        const std::string answer = asker.take();
        // Splits off the expected last line. For "2 Ohm" that line is empty, so the whole answer
        // has to match the status pattern.
        const size_t end = answer.size() - strlen(m.line);
        EXPECT_TRUE(std::regex_match(answer.substr(0, end), status)) << answer;
        EXPECT_EQ(m.line, answer.substr(end)) << m.mode;
    }
    // The second connection collects whatever it is sent, so this single check covers the answers
    // to all five modes.
    EXPECT_EQ("", other.take());
}

// Asking for the state is answered to the asker alone, while a switch is told to both connections.
// Switching on runs the scripts again even when DHCP is already on, as the "station" case shows.
TEST_F(CommandTest, IpDhcpSwitchesTheNetworkAndAnswersItsState) {
    // Starts from off, so that the first "on" is a real change and the state query before it has a
    // known answer.
    hub.faces().network.SetDhcpEnabled("off");
    check({
        {"IPDHCP sta", "IPDHCP 0\r\n", "", nullptr},
        {"IPDHCP on", "IPDHCP 1\r\n", "IPDHCP 1\r\n", nullptr, std::nullopt, "", "", kDhcpScript},
        {"IPDHCP sta", "IPDHCP 1\r\n", "", nullptr},
        // "station" holds "on", which is searched first.
        {"IPDHCP station", "IPDHCP 1\r\n", "IPDHCP 1\r\n", nullptr, std::nullopt, "", "",
         kDhcpScript},
        {"IPDHCP", "Invalid value\r\n", "", nullptr},
        {"IPDHCP ON", "Invalid value\r\n", "", nullptr},
    });
}

// Fewer than three addresses give "Invalid value"; three of which one is unusable give "Invalid IP
// address format". Extra blanks and a fourth word do not matter. The command takes address,
// netmask, gateway, but the script is run with address, gateway, netmask, so the order changes on
// the way.
TEST_F(CommandTest, IpStaticTakesThreeUsableAddresses) {
    const std::string stored = "192.168.1.254";
    check({
        {"IPStatic 192.168.1.50 255.255.255.0", "Invalid value\r\n", "", nullptr, std::nullopt,
         kStaticIp, stored},
        {"IPStatic 192.168.1.50 255.255.255.0 192.168.1.300", "Invalid IP address format\r\n", "",
         nullptr, std::nullopt, kStaticIp, stored},
        {"IPStatic 192.168.1.50 255.255.255.O 192.168.1.1", "Invalid IP address format\r\n", "",
         nullptr},
        // A netmask with a hole, and addresses that no host or gateway can have.
        {"IPStatic 10.0.0.5 255.0.255.0 10.0.0.1", "Invalid IP address format\r\n", "", nullptr,
         std::nullopt, kStaticNetmask, "255.255.255.0"},
        {"IPStatic 10.0.0.5 255.255.255.1 10.0.0.1", "Invalid IP address format\r\n", "", nullptr},
        {"IPStatic 0.0.0.0 255.255.255.0 192.168.1.1", "Invalid IP address format\r\n", "",
         nullptr},
        {"IPStatic 255.255.255.255 255.255.255.0 192.168.1.1", "Invalid IP address format\r\n", "",
         nullptr},
        {"IPStatic 10.0.0.5 255.0.0.0 0.0.0.0", "Invalid IP address format\r\n", "", nullptr},
        {"IPStatic 10.0.0.5 255.0.0.0 255.255.255.255", "Invalid IP address format\r\n", "",
         nullptr, std::nullopt, kStaticGateway, "192.168.1.1"},
        {"IPStatic  10.0.0.5   255.255.0.0 10.0.0.1 extra",
         "IPAddr 10.0.0.5\r\nNetmask 255.255.0.0\r\nGateway 10.0.0.1\r\n",
         "IPAddr 10.0.0.5\r\nNetmask 255.255.0.0\r\nGateway 10.0.0.1\r\n", nullptr, std::nullopt,
         kStaticIp, "10.0.0.5",
         Commands{{"device_network_config.sh", "static", "10.0.0.5", "10.0.0.1", "255.255.0.0",
                   "192.168.1.1"},
                  {"/etc/init.d/S50nginx", "restart"}}},
    });
    // A case holds only one query, and the accepted one uses it for the address; the netmask and
    // gateway stored by the same line are checked here.
    EXPECT_EQ("255.255.0.0", settingsdb::cell(kStaticNetmask));
    EXPECT_EQ("10.0.0.1", settingsdb::cell(kStaticGateway));
}

// Text that is no port from 1 to 65535 is echoed in the refusal, with control characters escaped;
// a port that is taken is named in brackets. The accepted "0024" is stored as 24 but answered,
// also by the later state query, with its zeros as typed.
TEST_F(CommandTest, IpPortRefusesWhatTheServerCouldNotListenOn) {
    // Another socket holds a port: the telnet-port server could not bind it.
    const int holder = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(4023);
    // If something else on the machine already holds port 4023, the test stops here, before any
    // command is typed.
    ASSERT_EQ(0, bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address));
    ASSERT_EQ(0, listen(holder, 1));
    // The accepted ports come last because they change the stored port; the refused ones before
    // them must still find 23.
    check({
        {"IPPort sta", "IPPort 23\r\n", "", nullptr},
        {"IPPort", "Failed to set IPPort: \r\n", "", nullptr},
        {"IPPort abc", "Failed to set IPPort: abc\r\n", "", nullptr},
        {"IPPort 0", "Failed to set IPPort: 0\r\n", "", nullptr},
        {"IPPort 65536", "Failed to set IPPort: 65536\r\n", "", nullptr},
        {"IPPort 23\v", "Failed to set IPPort: 23\\x0b\r\n", "", nullptr},
        {"IPPort -23", "Failed to set IPPort: -23\r\n", "", nullptr},
        {"IPPort 443", "Failed to set IPPort: [443], the port is already in use.\r\n", "", nullptr},
        {"IPPort 22", "Failed to set IPPort: [22], the port is already in use.\r\n", "", nullptr},
        {"IPPort 3000", "Failed to set IPPort: [3000], the port is already in use.\r\n", "",
         nullptr},
        {"IPPort 1883", "Failed to set IPPort: [1883], the port is already in use.\r\n", "",
         nullptr},
        {"IPPort 4023", "Failed to set IPPort: [4023], the port is already in use.\r\n", "",
         nullptr, std::nullopt, kTelnetPort, "23"},
        {"IPPort  0024 ", "Telnet 0024\r\n", "Telnet 0024\r\n", nullptr, std::nullopt, kTelnetPort,
         "24"},
        {"IPPort sta", "IPPort 0024\r\n", "", nullptr},
        {"IPPort 65535", "Telnet 65535\r\n", "Telnet 65535\r\n", nullptr, std::nullopt, kTelnetPort,
         "65535"},
    });
    // The socket has to stay open until the cases have run, or port 4023 would be free and the
    // command accepted.
    close(holder);
}

// Unlike the DHCP command, these push the current state to the web page even for a state query,
// though the second connection hears only of switches. The push carries the state after the
// command: "SSH off" pushes "disabled".
TEST_F(CommandTest, SshAndTelnetSwitchesAndTheirState) {
    // Switching SSH on runs "restart", not "start", and does so even when it is already on.
    const Commands stop = {{"/etc/init.d/S50sshd", "stop"}};
    const Commands restart = {{"/etc/init.d/S50sshd", "restart"}};
    // The cases build on each other: "SSH bonjour" finds SSH already enabled by the line before
    // it. The Telnet cases expect an empty command log, so that switch must run no script.
    check({
        {"SSH sta", "SSH 1\r\n", "", "\"ssh\":\"enabled\""},
        {"SSH off", "SSH 0\r\n", "SSH 0\r\n", "\"ssh\":\"disabled\"", std::nullopt, kSshEnabled,
         "disabled", stop},
        {"SSH sta", "SSH 0\r\n", "", "\"ssh\":\"disabled\""},
        {"SSH on", "SSH 1\r\n", "SSH 1\r\n", "\"ssh\":\"enabled\"", std::nullopt, kSshEnabled,
         "enabled", restart},
        // "on" inside another word counts; nothing found answers nothing but still pushes.
        {"SSH bonjour", "SSH 1\r\n", "SSH 1\r\n", "\"ssh\":\"enabled\"", std::nullopt, "", "",
         restart},
        {"SSH xyz", "", "", "\"ssh\":\"enabled\""},
        {"Telnet sta", "Telnet 1\r\n", "", "\"telnet\":\"enabled\""},
        {"Telnet xyz", "Invalid Command: xyz\r\n", "", "\"telnet\":\"enabled\""},
        // The server is not running here: only the switch changes.
        {"Telnet off", "Telnet 0\r\n", "Telnet 0\r\n", "\"telnet\":\"disabled\"", std::nullopt,
         kTelnetEnabled, "disabled"},
        {"Telnet sta", "Telnet 0\r\n", "", "\"telnet\":\"disabled\""},
    });
}

}  // namespace
