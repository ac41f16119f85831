// The serial-port setters and the port's real settings, and the network switches.
#include <asm/termbits.h>
#include <fcntl.h>
#include <sys/ioctl.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/uniquefd.h"
#include "hubtest.h"

namespace {

using Setter = int (SystemControl::*)(const std::string&);

// Reads the column straight from the database row, past the record the hub holds, so a test can
// tell a persisted value from one that is merely held.
std::string storedSerial(const char* column) {
    return settingsdb::cell(std::string("SELECT ") + column +
                            " FROM serial_port_setting WHERE id=0;");
}

// Each value as the text command and the web page set it.
TEST(SerialPortTest, SettersAcceptTheirValuesAndRefuseTheRest) {
    // column and field must name the same setting, once as the database column and once as the
    // member of the record, since one outcome is checked in both places.
    struct Case {
        const char* column;
        std::string SerialPortSetting::*field;
        const char* value;
        int result;  // a refusal says so in an error line that names the value
    } cases[] = {
        {"baudrate", &SerialPortSetting::baudrate, "9600", 0},
        // Kept as written: the number is read from its start.
        {"baudrate", &SerialPortSetting::baudrate, " 19200", 0},
        {"baudrate", &SerialPortSetting::baudrate, "4800x", 0},
        {"baudrate", &SerialPortSetting::baudrate, "300", -1},
        {"baudrate", &SerialPortSetting::baudrate, "abc", -1},
        {"baudrate", &SerialPortSetting::baudrate, "99999999999", -1},
        {"databits", &SerialPortSetting::databits, "8", 0},
        {"databits", &SerialPortSetting::databits, "7", -1},
        {"parity", &SerialPortSetting::parity, "E", 0},
        {"parity", &SerialPortSetting::parity, "O", 0},
        {"parity", &SerialPortSetting::parity, "e", -1},
        {"parity", &SerialPortSetting::parity, "S", -1},
        {"stopbits", &SerialPortSetting::stopbits, "2", 0},
        {"stopbits", &SerialPortSetting::stopbits, "3", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        SystemControl& hub = freshHub();
        // Read on the fresh hub before the setter runs: a refused value has to leave this text in
        // the record and in the database alike.
        const std::string before = storedSerial(c.column);
        const LogCapture lines;
        EXPECT_EQ(c.result, hub.faces().network.SetSerialValues({{c.field, c.value}}));
        // An accepted text is expected back unchanged, not as the number read from it: " 19200"
        // keeps its space and "4800x" its last letter, while "300" leaves the earlier rate.
        const std::string expected = c.result == 0 ? c.value : before;
        EXPECT_EQ(expected, hub.faces().network.GetSerialPortSetting().*c.field);
        EXPECT_EQ(expected, storedSerial(c.column));
        if (c.result != 0) {
            EXPECT_TRUE(lines.has("error", std::string("serial value refused: ") + c.value));
        }
    }
}

// The cases run on one hub and one port, so each starts from the port flags the case before it
// left. The order of the table is therefore part of the test.
TEST(SerialPortTest, ApplyingReopensThePortWithTheStoredSettings) {
    struct Case {
        const char* baud;
        const char* parity;
        const char* stopBits;
        const char* flow;
        unsigned speed;
        bool parityCheck;
        bool odd;
        bool twoStopBits;
    } cases[] = {
        {"9600", "E", "2", "disable", 9600, true, false, true},
        {"19200", "O", "1", "enable", 19200, true, true, false},
        {"115200", "N", "1", "disable", 115200, false, true, false},
    };
    SystemControl& hub = freshHub();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.baud);
        ASSERT_EQ(0,
                  hub.faces().network.SetSerialValues({{&SerialPortSetting::baudrate, c.baud},
                                                       {&SerialPortSetting::parity, c.parity},
                                                       {&SerialPortSetting::stopbits, c.stopBits},
                                                       {&SerialPortSetting::flowctrl, c.flow}}));
        hub.faces().network.ApplySerialPortSettings();

        const UniqueFd port(open("/dev/ttyS1", O_RDWR | O_NOCTTY | O_NONBLOCK));
        // termios2 carries the speeds as plain numbers in c_ispeed and c_ospeed, so 115200
        // compares directly, without the B constants of the older termios structure.
        termios2 settings{};
        ASSERT_EQ(0, ioctl(port.get(), TCGETS2, &settings));
        EXPECT_EQ(c.speed, settings.c_ospeed);
        EXPECT_EQ(c.speed, settings.c_ispeed);
        // A pty keeps 8 data bits and no PARENB whatever it is asked; the parity shows in the
        // input check and the odd flag (which no parity leaves as it was).
        EXPECT_EQ(c.parityCheck, (settings.c_iflag & INPCK) != 0);
        // With "O" the second case sets the flag, and the third, with "N", still expects it set.
        // Run before the second case, the third would find the cleared flag that "E" left.
        EXPECT_EQ(c.odd, (settings.c_cflag & PARODD) != 0);
        EXPECT_EQ(c.twoStopBits, (settings.c_cflag & CSTOPB) != 0);
        EXPECT_EQ(c.flow == std::string("enable"), (settings.c_iflag & IXON) != 0);
    }

    // A port that refuses the stored values keeps what was applied and says why.
    ASSERT_EQ("", settingsdb::exec("UPDATE serial_port_setting SET parity = 'X';"));
    // The SQL went past the hub, whose record still holds "N" from the last case until the
    // settings are loaded again.
    hub.LoadSettings();
    ASSERT_EQ("X", hub.faces().network.GetSerialPortSetting().parity);
    const LogCapture lines;
    hub.faces().network.ApplySerialPortSettings();
    EXPECT_TRUE(lines.has("error", "failed to set parity"));
}

TEST(NetworkTest, DhcpSettingAndIpMode) {
    SystemControl& hub = freshHub();
    const auto dhcp = [&hub] { return hub.faces().network.GetNetworkInfo().dhcp; };
    hub.faces().network.SetDhcpEnabled("off");

    EXPECT_EQ(-1, hub.faces().network.SetDhcpEnabled("yes"));
    EXPECT_EQ("off", dhcp());
    {
        const LogCapture lines;
        // Setting the value already held succeeds and logs nothing; the block limits the capture
        // to this one call.
        EXPECT_EQ(0, hub.faces().network.SetDhcpEnabled("off"));
        EXPECT_EQ("", lines.text());
    }
    EXPECT_EQ(0, hub.faces().network.SetDhcpEnabled("on"));
    EXPECT_EQ("on", dhcp());

    // The match is by exact case: "DHCP" is accepted with 0 yet turns DHCP off, just as "static"
    // does.
    for (const char* mode : {"static", "DHCP"}) {
        const LogCapture lines;
        EXPECT_EQ(0, hub.faces().network.SetIpMode(mode));
        EXPECT_EQ("off", dhcp());
        EXPECT_TRUE(lines.has("info", std::string("set ip mode : ") + mode + ", dhcpEnable: off"));
    }
    EXPECT_EQ(0, hub.faces().network.SetIpMode("dhcp"));
    EXPECT_EQ("on", dhcp());
}

// The log in the inner block shows that with DHCP already on no script runs. The second log starts
// after it, so its one entry belongs to the switch from off.
TEST(NetworkTest, SwitchingToDhcpRunsTheScriptOnlyFromStatic) {
    SystemControl& hub = freshHub();
    {
        CallLog log;
        hub.faces().network.SetDhcpEnabled("on");
        hub.faces().network.setNetWorkDhcpEnable();
        EXPECT_EQ(CallLog::Calls{}, log.calls());
    }
    CallLog log;
    hub.faces().network.SetDhcpEnabled("off");
    // A static address unlike the interface's own, so that the address read at the end can't be
    // this one left over.
    hub.SetNetworkAddress("10.0.0.9", "", "", "");
    hub.faces().network.setNetWorkDhcpEnable();
    EXPECT_EQ((CallLog::Calls{{"device_network_config.sh", "dhcp"}}), log.calls());
    const NetworkInfo network = hub.faces().network.GetNetworkInfo();
    EXPECT_EQ("on", network.dhcp);
    // Read back from the interface.
    EXPECT_EQ("192.168.1.100", network.ipAddress);
}

}  // namespace
