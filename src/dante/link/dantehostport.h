#pragma once

#include <cstdint>
#include <string>

#include "dante/link/dantereplystate.h"

// What the host side of the module protocol needs from the module's owner: the UART, a
// millisecond clock, the friendly name and the record in which replies leave what they report.
// The module handle is the one on the board; a unit test gives the link a fake.
class DanteHostPort {
public:
    virtual ~DanteHostPort() = default;

    // Writes length bytes: the count written, or -1.
    virtual int UartWrite(const uint8_t* bytes, int length) = 0;
    // Up to size bytes as soon as some arrive; 0 once the module has been silent for the link's
    // silence period or the link is asked to stop; -1 on a failed read.
    virtual int UartRead(uint8_t* buffer, int size) = 0;
    // Milliseconds of the program's time; wraps.
    virtual int GetElapsedMs() = 0;
    // The name the module is given once its MAC address is known.
    virtual std::string GetDanteMacString() = 0;
    virtual DanteReplyState& replyState() = 0;
};
