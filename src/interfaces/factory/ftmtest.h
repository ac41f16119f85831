#pragma once

#include <cstdint>
#include <string>

#include "foundation/tinythread.h"

// Owner of the serial control port "/dev/ttyS1" (the global `tty`): factory-test frames and
// the serial text command connection share it.
//
// Placeholder for the reader: its thread idles until the factory-test frames land. Opening
// the port and applying its settings are complete.
class FTMtest : public TinyThread {
public:
    // Built on first use, which opens the port at 115200 8N1.
    static FTMtest& getInstance();

    // Reopens the port with the texts: baud rate and data and stop bits as decimal numbers,
    // parity "N", "O", "E" or "S" in either case (any other text is refused), flow control on
    // only for "enable". A failed step is logged and the port keeps what was applied.
    void ConsoleReInit(const std::string& baudRate, const std::string& dataBits,
                       const std::string& parity, const std::string& stopBits,
                       const std::string& flowControl);
    // Sends one factory-test reply frame around the payload (at most kMaxReplyPayload bytes;
    // a longer one is not sent) on the serial control port. Any thread may send one.
    void SendReply(const char* payload, uint16_t length);

protected:
    void run() override;

private:
    FTMtest();
};
