#include "interfaces/factory/ftmtest.h"

#include <unistd.h>

#include <cstring>

#include "foundation/logging.h"
#include "foundation/textnumber.h"
#include "foundation/ttybase.h"
#include "interfaces/factory/constants.h"

namespace {

// A stored number; 0 (which the port refuses) when the text holds none.
int decimal(const std::string& text) {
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

}  // namespace

FTMtest& FTMtest::getInstance() {
    // Never destroyed: its thread runs until the process ends.
    static FTMtest* instance = new FTMtest();
    return *instance;
}

FTMtest::FTMtest() {
    tty.OpenDev(kSerialControlPort);
    tty.SetSpeed(kSerialStartBaudRate);
    tty.set_Parity(kSerialStartDataBits, kSerialStartStopBits, kSerialStartParity, 0);
}

void FTMtest::run() {
    for (;;)
        pause();
}

void FTMtest::SendReply(const char* payload, uint16_t length) {
    if (length > kMaxReplyPayload) {
        LOG_ERROR("factory-test reply of %u bytes is too long", static_cast<unsigned>(length));
        return;
    }
    unsigned char frame[sizeof kReplyHeader + 2 + kMaxReplyPayload + 1];
    size_t size = 0;
    for (const unsigned char byte : kReplyHeader)
        frame[size++] = byte;
    frame[size++] = static_cast<unsigned char>(length & 0xFF);
    frame[size++] = 0;
    memcpy(frame + size, payload, length);
    size += length;
    unsigned char sum = 0;
    for (size_t i = 0; i < size; ++i)
        sum = static_cast<unsigned char>(sum + frame[i]);
    frame[size++] = static_cast<unsigned char>(-sum);
    tty.Write(frame, static_cast<int>(size));
}

void FTMtest::ConsoleReInit(const std::string& baudRate, const std::string& dataBits,
                            const std::string& parity, const std::string& stopBits,
                            const std::string& flowControl) {
    if (tty.OpenDev(kSerialControlPort) != 0)
        LOG_ERROR("failed to open serial");
    if (tty.SetSpeed(decimal(baudRate)) != 0)
        LOG_ERROR("failed to set speed");
    const int flow = flowControl == "enable" ? 1 : 0;
    if (tty.set_Parity(decimal(dataBits), decimal(stopBits), parityLetter(parity), flow) != 0)
        LOG_ERROR("failed to set parity");
}
