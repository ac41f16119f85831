/*
 * Carries a text connection's output to a serial port that may not be set yet. Membership of the
 * broadcaster spans the object's life, from constructor to destructor.
 */
#include "interfaces/text/vlrcommand.h"

#include <cerrno>
#include <cstring>

#include "foundation/logdigest.h"
#include "foundation/logging.h"
#include "foundation/ttybase.h"

namespace {

// A stalled peer fails every write: from every thread that fans out a broadcast.
LogDigest dropped("serial port writes dropped", ZLOG_LEVEL_ERROR);

}  // namespace

VLRCommand::VLRCommand(ApiBroadcaster* broadcaster, const HubFaces& faces)
    : ApiCommand(broadcaster, faces) {
    joinBroadcaster();
}

VLRCommand::~VLRCommand() {
    leaveBroadcaster();
}

int VLRCommand::write(const char* data, int length) {
    // Loaded once, so the null test and the write see the same pointer even if setTty runs between
    // them.
    TtyBase* const serial = port;
    if (!serial)
        return 0;
    const int written = serial->Write(data, length);
    if (written >= 0)
        return written;
    // Copied first, because the logging calls may overwrite errno.
    const int error = errno;
    if (dropped.admit())
        LOG_ERROR("serial port write failed (%s): output dropped", strerror(error));
    return -1;
}
