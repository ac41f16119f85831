#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "interfaces/factory/ftmframe.h"
#include "interfaces/factory/ftmframeparser.h"

class ApiCommand;

// After a read: whether its last byte belonged to a factory-test frame.
extern std::atomic<bool> isFTMFormat;
// 1 after a checksum error, 255 after a parser state error; never cleared.
extern std::atomic<int> Ftm_Error_Status;

// One read of the serial control port at a time: the factory-test frames in it run their
// commands, and a read that does not end inside or at the end of a frame is one text line
// for the serial text connection. Used on the port's reader thread only.
class FtmReceiver {
public:
    using CommandRunner = std::function<void(const FtmRequest& request)>;

    FtmReceiver(ApiCommand& text, CommandRunner runCommand)
        : text(text), runCommand(std::move(runCommand)) {}

    void HandleRead(const uint8_t* data, int count);
    // A reply has gone out: the bytes after a frame start a new frame search.
    void ResetParser() { parser.reset(); }

private:
    // One byte through the parser: true while it belongs to a frame.
    bool stepByte(uint8_t byte);

    ApiCommand& text;
    CommandRunner runCommand;
    FtmFrameParser parser;
};
