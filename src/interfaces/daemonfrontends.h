#pragma once

#include "control/frontends.h"

// The text command servers and the serial control port as the hub drives them: the telnet-port
// server (ApiControl) and the factory-test owner of "/dev/ttyS1" (FTMtest).
class DaemonFrontEnds : public FrontEnds {
public:
    static DaemonFrontEnds& getInstance();

    void RunTelnetServer(bool on) override;
    void CloseTelnetConnections() override;
    void ApplySerialPort(const SerialPortSetting& serial) override;
    void SendFactoryReply(const std::string& text) override;
    void ReportTriggerIn() override;
    void ReportSwitchMode(int code) override;

private:
    DaemonFrontEnds() = default;
};
