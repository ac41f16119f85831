#include "interfaces/text/vlrcommand.h"

#include <cerrno>
#include <cstring>

#include "foundation/logging.h"
#include "foundation/ttybase.h"

namespace {

constexpr std::chrono::seconds kDropLogInterval{1};

}  // namespace

VLRCommand::VLRCommand(ApiBroadcaster* broadcaster)
    : ApiCommand(broadcaster), dropLog(kDropLogInterval) {
    joinBroadcaster();
}

VLRCommand::~VLRCommand() {
    leaveBroadcaster();
}

int VLRCommand::write(const char* data, int length) {
    TtyBase* const serial = port;
    if (!serial)
        return 0;
    const int written = serial->Write(data, length);
    if (written >= 0)
        return written;
    const int error = errno;
    std::lock_guard<std::mutex> lock(dropLogMutex);
    if (dropLog.allow(Clock::now()))
        LOG_ERROR("serial port write failed (%s): output dropped (%d more since the last report)",
                  strerror(error), dropLog.heldBack());
    return -1;
}
