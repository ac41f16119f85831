#pragma once

#include <atomic>

#include "interfaces/text/apicommand.h"

class TtyBase;

// The text command connection of the RS-232 control port: replies, broadcast lines from the
// other connections and factory-test reply frames all go out through its write, one whole
// buffer per call. Its lines come from the port's reader (FTMtest), one read per line.
class VLRCommand : public ApiCommand {
public:
    // Joins the broadcaster (when not null); writes go nowhere until setTty.
    VLRCommand(ApiBroadcaster* broadcaster, const HubFaces& faces);
    ~VLRCommand() override;

    void setTty(TtyBase* port) { this->port = port; }

    // The port's write of the whole buffer: its length, 0 without a port, or -1 when the port
    // failed or did not take it within its bounded wait (the buffer is dropped then, with a
    // log line summed up with the others when they come fast).
    int write(const char* data, int length) override;

private:
    // Set while fan-outs from other threads may already write.
    std::atomic<TtyBase*> port{nullptr};
};
