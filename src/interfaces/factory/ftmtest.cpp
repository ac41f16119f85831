/*
 * Runs the serial port's reader loop: a read goes to the receiver, which calls back into
 * runRequest, which looks up the name's code and runs its handler on the same thread. Replies are
 * framed here and written through the text connection, from the reader or from other threads. The
 * port's settings are kept so that a reopen after an error can apply them again. Both the reader
 * and ConsoleReInit apply settings, so settingsMutex is held around each use.
 */
#include "interfaces/factory/ftmtest.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstring>

#include "foundation/logging.h"
#include "foundation/textnumber.h"
#include "foundation/tools.h"
#include "foundation/ttybase.h"
#include "interfaces/factory/factorylink.h"
#include "interfaces/factory/ftmframe.h"
#include "interfaces/text/apibroadcaster.h"
#include "interfaces/text/formattedtext.h"

std::atomic<bool> FTM_MODEM_ENABLED{false};
std::atomic<bool> FTM_TESTMODE{false};
std::mutex detect_mutex;
std::atomic<bool> detect_thread_running{false};

namespace {

// A stored number; 0 (which the port refuses) when the text holds none.
int decimal(const std::string& text) {
    // The value stays 0 when parsing finds no number, so no separate failure result is needed.
    int value = 0;
    parseLeadingInt(text, value);
    return value;
}

int parityLetter(const std::string& parity) {
    if (parity.size() != 1)
        return 0;
    switch (parity[0]) {
        case 'N':
        case 'n':
            return 'n';
        case 'O':
        case 'o':
            return 'o';
        case 'E':
        case 'e':
            return 'e';
        case 'S':
        case 's':
            return 's';
        default:
            return 0;
    }
}

const char* switchPosition(int code) {
    switch (code) {
        case 7:
            return "100v";
        case 11:
            return "70v";
        case 13:
            return "8o";
        default:
            return "4o";
    }
}

}  // namespace

FTMtest& FTMtest::getInstance() {
    // Never destroyed: its thread runs until the process ends.
    static FTMtest* instance = new FTMtest();
    return *instance;
}

// The members are built in the order they are declared: the text connection needs the faces, and
// the receiver keeps a reference to the text connection. The callback only stores this, and no
// request runs before the thread reads the port.
FTMtest::FTMtest()
    : faces(FactoryLink::faces()),
      text(&ApiBroadcaster::getInstance(), faces),
      receiver(text, [this](const FtmRequest& request) { runRequest(request); }),
      reopenWait(kReopenFirstWait),
      settings{kSerialStartBaudRate, kSerialStartDataBits, kSerialStartParity, kSerialStartStopBits,
               kSerialStartFlowControl} {
    {
        std::lock_guard<std::mutex> lock(settingsMutex);
        applySettings();
    }
    text.setTty(&tty);
}

void FTMtest::run() {
    // Set before the first read, so that sendFrame can recognise replies sent from this thread.
    readerThread = std::this_thread::get_id();
    // The map must be filled before the first request, or every name would run the handshake.
    InitCommandMap();
    for (;;)
        AppVelmor_Receive_Handle();
}

void FTMtest::AppVelmor_Receive_Handle() {
    const int got = tty.Read(receiveBuffer, sizeof receiveBuffer);
    if (got < 0) {
        // Saved at once, before a later call can overwrite errno.
        const int error = errno;
        LOG_ERROR("serial port %s failed (%s): reopening it in %lld ms", kSerialControlPort,
                  strerror(error),
                  static_cast<long long>(
                      std::chrono::duration_cast<std::chrono::milliseconds>(reopenWait).count()));
        Clock::sleepFor(reopenWait);
        // Repeated errors wait 1, 2, 4, 8, 16 and then 32 seconds each time. The lock is taken
        // only after the sleep, so ConsoleReInit is not held up by the wait.
        reopenWait = std::min<Clock::Duration>(reopenWait * 2, kReopenLongestWait);
        std::lock_guard<std::mutex> lock(settingsMutex);
        applySettings();
        return;
    }
    // A read of 0 bytes also counts as a working port and brings the wait back to one second.
    reopenWait = kReopenFirstWait;
    if (got > 0)
        receiver.HandleRead(receiveBuffer, got);
}

void FTMtest::ConsoleReInit(const std::string& baudRate, const std::string& dataBits,
                            const std::string& parity, const std::string& stopBits,
                            const std::string& flowControl) {
    std::lock_guard<std::mutex> lock(settingsMutex);
    settings = {baudRate, dataBits, parity, stopBits, flowControl};
    applySettings();
}

void FTMtest::applySettings() {
    // Each step is tried even when the one before it failed, and each failure is logged on its
    // own.
    if (tty.OpenDev(kSerialControlPort) != 0)
        LOG_ERROR("failed to open serial");
    if (tty.SetSpeed(decimal(settings.baudRate)) != 0)
        LOG_ERROR("failed to set speed");
    const int flow = settings.flowControl == kFlowControlOn ? 1 : 0;
    if (tty.set_Parity(decimal(settings.dataBits), decimal(settings.stopBits),
                       parityLetter(settings.parity), flow) != 0)
        LOG_ERROR("failed to set parity");
}

void FTMtest::SendReply(const char* payload, uint16_t length) {
    // At the limit of 246 bytes the frame is 256 bytes long: 9 before the payload and 1 checksum.
    if (length > kMaxReplyPayload) {
        LOG_ERROR("factory-test reply of %u bytes is too long", static_cast<unsigned>(length));
        return;
    }
    sendFrame(BuildReplyFrame(payload, length));
}

void FTMtest::SendShortReply(uint8_t value) {
    sendFrame(BuildShortReplyFrame(value));
}

void FTMtest::sendFrame(const std::string& frame) {
    // The parser has no lock and belongs to the reader's thread, so a reply from another thread,
    // such as the signal detection's, must leave it alone.
    if (std::this_thread::get_id() == readerThread.load())
        receiver.ResetParser();
    text.write(frame.data(), static_cast<int>(frame.size()));
}

// The text goes straight to the port, without a frame and without the text connection.
int TtyPrintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const FormattedText text(format, args);
    va_end(args);
    return tty.Write(text.data(), text.size());
}

void FTMtest::ReportTriggerIn() {
    // The trigger input is active low.
    const std::string reply =
        std::string("OK,triggerin=") + (Tools::ReadTriggerIn() == 0 ? "1" : "0");
    SendReply(reply.data(), static_cast<uint16_t>(reply.size()));
}

void FTMtest::ReportSwitchMode(int code) {
    const std::string reply = std::string("OK,velmor-swmode=") + switchPosition(code);
    SendReply(reply.data(), static_cast<uint16_t>(reply.size()));
}

void FTMtest::runRequest(const FtmRequest& request) {
    // find leaves the map unchanged for an unknown name, where operator[] would add an entry.
    const auto found = commandMap.find(request.name);
    AppVelmor_Msg_Handle(found == commandMap.end() ? 0 : found->second, request.argument);
}
