#pragma once

#include <string>

#include "foundation/settingrecords.h"

// The text command servers and the serial control port as the hub drives them. The board's is
// DaemonFrontEnds (src/interfaces), which main gives the hub before init. Any thread may call
// it.
class FrontEnds {
public:
    virtual ~FrontEnds() = default;

    // The telnet-port server follows the telnet switch: on starts it unless it runs, off asks
    // it to stop (it closes its connections and its listener).
    virtual void RunTelnetServer(bool on) = 0;
    // Closes every connection of the telnet-port server; the listener stays (the address is
    // about to change).
    virtual void CloseTelnetConnections() = 0;
    // Reopens the serial control port "/dev/ttyS1" with the settings; the first call opens it.
    virtual void ApplySerialPort(const SerialPortSetting& serial) = 0;
    // Sends one factory-test reply frame around the text on the serial control port.
    virtual void SendFactoryReply(const std::string& text) = 0;
    // The factory-test reports the hardware sends when its inputs change: the trigger input,
    // and the output-mode switch position (the code of Tools::ReadOutputModeSwitches).
    virtual void ReportTriggerIn() = 0;
    virtual void ReportSwitchMode(int code) = 0;
};
