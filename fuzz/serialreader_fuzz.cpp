// Bytes as the serial control port delivers them, read by read (at most a receive buffer
// each), through the factory-test frame parser and the serial text connection. A recognised
// command resets the parser as its reply does; the text connection has no port, so its
// replies go nowhere.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "control/systemcontrol.h"
#include "foundation/clock.h"
#include "interfaces/factory/constants.h"
#include "interfaces/factory/ftmreceiver.h"
#include "interfaces/text/vlrcommand.h"

namespace {

// Present only inside a simulated board: handlers act on the machine they run on.
constexpr const char* kBoardMarker = "/.simulated-board";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (access(kBoardMarker, F_OK) != 0) {
        fprintf(stderr, "refusing to run outside the simulated board (sim/board -- ...)\n");
        exit(1);
    }
    // SERC's pause before it reopens the port.
    Clock::setSpeed(1000);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    VLRCommand text(nullptr, SystemControl::getInstance().faces());
    FtmReceiver* self = nullptr;
    FtmReceiver receiver(text, [&self](const FtmRequest&) { self->ResetParser(); });
    self = &receiver;
    while (size > 0) {
        const size_t count = std::min(size, static_cast<size_t>(kReceiveBufferSize));
        receiver.HandleRead(data, static_cast<int>(count));
        data += count;
        size -= count;
    }
    return 0;
}
