/*
 * Forwards the daemon's calls to two singletons: ApiControl takes the telnet ones, FTMtest the
 * serial port settings, the factory replies and the reports. It keeps no state of its own.
 */
#include "interfaces/daemonfrontends.h"

#include "interfaces/factory/ftmtest.h"
#include "interfaces/text/apicontrol.h"

// The instance is never deleted, so it stays usable for other threads while the process exits.
DaemonFrontEnds& DaemonFrontEnds::getInstance() {
    static DaemonFrontEnds* instance = new DaemonFrontEnds();
    return *instance;
}

// A repeated "on" leaves a running server alone.
void DaemonFrontEnds::RunTelnetServer(bool on) {
    ApiControl& server = ApiControl::getInstance();
    if (!on)
        server.requestStop();
    else if (!server.isRunning())
        server.start();
}

void DaemonFrontEnds::CloseTelnetConnections() {
    ApiControl::getInstance().clearApiMap();
}

void DaemonFrontEnds::ApplySerialPort(const SerialPortSetting& serial) {
    FTMtest::getInstance().ConsoleReInit(serial.baudrate, serial.databits, serial.parity,
                                         serial.stopbits, serial.flowctrl);
}

void DaemonFrontEnds::SendFactoryReply(const std::string& text) {
    FTMtest::getInstance().SendReply(text.data(), static_cast<uint16_t>(text.size()));
}

void DaemonFrontEnds::ReportTriggerIn() {
    FTMtest::getInstance().ReportTriggerIn();
}

void DaemonFrontEnds::ReportSwitchMode(int code) {
    FTMtest::getInstance().ReportSwitchMode(code);
}
