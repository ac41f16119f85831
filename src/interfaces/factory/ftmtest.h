#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "control/hubfaces.h"
#include "foundation/clock.h"
#include "foundation/tinythread.h"
#include "interfaces/factory/constants.h"
#include "interfaces/factory/ftmreceiver.h"
#include "interfaces/text/vlrcommand.h"

// Set by the handshake command.
extern std::atomic<bool> FTM_MODEM_ENABLED;
// The factory test's mode (testmode), in memory only.
extern std::atomic<bool> FTM_TESTMODE;
// Guards the start of the one signal-detection thread; set while it runs.
extern std::mutex detect_mutex;
extern std::atomic<bool> detect_thread_running;

// Formats the text printf-style and writes it to the serial control port (`tty`): the port's
// write result. Nothing calls it yet.
int TtyPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Owner of the serial control port "/dev/ttyS1" (the global `tty`): its thread reads the port,
// runs the factory-test frames in each read and hands every other read, as one line, to the
// serial text command connection, which also carries the factory-test replies.
//
// A port error (the device gone, an I/O error) makes the reader wait and reopen the port with
// the settings last applied, waiting longer after each further error.
//
// Factory-test commands: each row of kCommands gives a code its handler and, when a name
// reaches it, its name (ftmtest_commands.cpp). A request's name that no row has runs code 0,
// the handshake; a code without a handler gets no reply. A command answers with one reply
// frame, after its action, or before it when the action may end the process or suspend the
// unit; an argument it does not take is answered "ERROR" (a few commands stay silent). They
// reach the hardware through the hub's faces and the factory hardware (FactoryLink).
class FTMtest : public TinyThread {
public:
    // Built on first use, once FactoryLink is connected: it takes the hub's faces, opens the port
    // at 115200 8N1 and makes the text connection.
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
    // The short reply frame FF 55 11 00 00 00, the value, 00 00 and the checksum, sent as
    // SendReply sends. Nothing calls it yet.
    void SendShortReply(uint8_t value);
    // "OK,triggerin=" and 1 while the trigger input is active (it reads 0), else 0.
    void ReportTriggerIn();
    // "OK,velmor-swmode=" and the output-mode switch position of the code (Tools'
    // ReadOutputModeSwitches): 7 "100v", 11 "70v", 13 "8o", anything else "4o".
    void ReportSwitchMode(int code);

    // The command table: name to code, from the rows of kCommands that have a name.
    void InitCommandMap();
    // Runs the command of the code with the request's argument.
    void AppVelmor_Msg_Handle(int code, const std::string& argument);
    // The detection thread's body: signal on the input (0..5) within kSignalDetectRounds
    // rounds answers "OK", none "ERROR"; then it clears detect_thread_running.
    void SignalDetectTask(int input);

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

    // Sends the text as a reply frame.
    void reply(const std::string& text);
    // Writes a frame through the text connection; on the reader's thread the frame parser is
    // reset first.
    void sendFrame(const std::string& frame);

    void FtmHandshake(const std::string& argument);
    void FtmVersion(const std::string& argument);
    void FtmTestMode(const std::string& argument);
    void FtmUnreachable(const std::string& argument);
    void FtmReboot(const std::string& argument);
    void FtmSerialNumber(const std::string& argument);
    void FtmSoftwareVersion(const std::string& argument);
    void FtmEthMac(const std::string& argument);
    void FtmEthVersion(const std::string& argument);
    void FtmPowerOn(const std::string& argument);
    void FtmLed(const std::string& argument);
    void FtmVolume(const std::string& argument);
    void FtmSource(const std::string& argument);
    void FtmType(const std::string& argument);
    void FtmTriggerMode(const std::string& argument);
    void FtmPreMute(const std::string& argument);
    void FtmAmpMute(const std::string& argument);
    void FtmIpMode(const std::string& argument);
    void FtmReset(const std::string& argument);
    void FtmAudioSenseDetect(const std::string& argument);
    void FtmTemperature(const std::string& argument);
    void FtmAgingMode(const std::string& argument);
    void FtmRearLed(const std::string& argument);
    void FtmClearAmpProtect(const std::string& argument);
    void FtmEthIp(const std::string& argument);
    void FtmMultiAuxIn(const std::string& argument);
    void FtmTriggerIn(const std::string& argument);
    void FtmSwitchMode(const std::string& argument);
    void FtmDefault(const std::string& argument);

    const HubFaces faces;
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
