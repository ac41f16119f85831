#include "interfaces/text/vlrcommand.h"

#include <cerrno>
#include <cstring>

#include "foundation/logging.h"
#include "foundation/ttybase.h"

namespace {

constexpr std::chrono::seconds kDropLogInterval{1};

}  // namespace

VLRCommand::VLRCommand(ApiBroadcaster* broadcaster) : ApiCommand(broadcaster) {
    joinBroadcaster();
}

VLRCommand::~VLRCommand() {
    leaveBroadcaster();
}

int VLRCommand::write(const char* data, int length) {
    if (!port)
        return 0;
    const int written = port->Write(data, length);
    if (written >= 0)
        return written;
    const int error = errno;
    std::lock_guard<std::mutex> lock(dropMutex);
    ++dropsUnlogged;
    const Clock::TimePoint now = Clock::now();
    if (lastDropLog != Clock::TimePoint{} && now - lastDropLog < kDropLogInterval)
        return -1;
    LOG_ERROR("serial port write failed (%s): %d output(s) dropped", strerror(error),
              dropsUnlogged);
    lastDropLog = now;
    dropsUnlogged = 0;
    return -1;
}
