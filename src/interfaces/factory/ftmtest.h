#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "foundation/clock.h"
#include "foundation/tinythread.h"
#include "interfaces/factory/constants.h"
#include "interfaces/factory/ftmreceiver.h"
#include "interfaces/text/vlrcommand.h"

// Set by the handshake command.
extern std::atomic<bool> FTM_MODEM_ENABLED;

// Owner of the serial control port "/dev/ttyS1" (the global `tty`): its thread reads the port,
// runs the factory-test frames in each read and hands every other read, as one line, to the
// serial text command connection, which also carries the factory-test replies.
//
// A port error (the device gone, an I/O error) makes the reader wait and reopen the port with
// the settings last applied, waiting longer after each further error.
//
// Factory-test commands: each row of kCommands gives a code its handler and, when a name
// reaches it, its name (ftmtest_commands.cpp). A request's name that no row has runs code 0,
// the handshake; a code without a handler gets no reply.
class FTMtest : public TinyThread {
public:
    // Built on first use, which opens the port at 115200 8N1 and makes the text connection.
    static FTMtest& getInstance();

    // Reopens the port with the texts: baud rate and data and stop bits as decimal numbers,
    // parity "N", "O", "E" or "S" in either case (any other text is refused), flow control on
    // only for "enable". A failed step is logged and the port keeps what was applied. Any
    // thread.
    void ConsoleReInit(const std::string& baudRate, const std::string& dataBits,
                       const std::string& parity, const std::string& stopBits,
                       const std::string& flowControl);
    // Sends one factory-test reply frame around the payload (at most kMaxReplyPayload bytes;
    // a longer one is not sent) through the text connection. Any thread; on the reader's it
    // also resets the frame parser.
    void SendReply(const char* payload, uint16_t length);
    // "OK,triggerin=" and 1 while the trigger input is active (it reads 0), else 0.
    void ReportTriggerIn();
    // "OK,velmor-swmode=" and the output-mode switch position of the code (Tools'
    // ReadOutputModeSwitches): 7 "100v", 11 "70v", 13 "8o", anything else "4o".
    void ReportSwitchMode(int code);

    // The command table: name to code, from the rows of kCommands that have a name.
    void InitCommandMap();
    // Runs the command of the code with the request's argument.
    void AppVelmor_Msg_Handle(int code, const std::string& argument);

protected:
    void run() override;

private:
    using Handler = void (FTMtest::*)(const std::string& argument);
    struct Command {
        int code;
        const char* name;  // null: no request reaches the code
        Handler handler;
    };
    static const Command kCommands[];

    // The port's texts as ConsoleReInit takes them.
    struct PortSettings {
        std::string baudRate;
        std::string dataBits;
        std::string parity;
        std::string stopBits;
        std::string flowControl;
    };

    FTMtest();

    // One read of the port, through the receiver; a port error waits, then reopens.
    void AppVelmor_Receive_Handle();
    // Applies `settings` to the port; called with settingsMutex held.
    void applySettings();
    void runRequest(const FtmRequest& request);

    void FtmHandshake(const std::string& argument);

    VLRCommand text;
    FtmReceiver receiver;
    std::map<std::string, int> commandMap;
    uint8_t receiveBuffer[kReceiveBufferSize] = {};
    Clock::Duration reopenWait;

    // Serialises the port's reconfigurations and guards the settings they apply.
    std::mutex settingsMutex;
    PortSettings settings;
    std::atomic<std::thread::id> readerThread{};
};
