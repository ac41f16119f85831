/*
 * Feeds each read of the port to the frame parser byte by byte and runs a command as soon as its
 * frame is complete, in the middle of the read. The result for the last byte decides whether the
 * read is also handed on as text. The error status is only written here, for others to read.
 */
#include "interfaces/factory/ftmreceiver.h"

#include <cstring>

#include "foundation/logging.h"
#include "foundation/printabletext.h"
#include "interfaces/factory/constants.h"
#include "interfaces/text/apicommand.h"

std::atomic<bool> isFTMFormat{false};
std::atomic<int> Ftm_Error_Status{0};

void FtmReceiver::HandleRead(const uint8_t* data, int count) {
    // A frame begun in an earlier read is given up here, so nothing left over can join the new
    // bytes.
    parser.reset();
    bool inFrame = false;
    for (int i = 0; i < count; ++i)
        inFrame = stepByte(data[i]);
    isFTMFormat = inFrame;
    if (inFrame || count <= 0)
        return;
    // The text ends at the read's first zero byte, as a C string would.
    const size_t length = strnlen(reinterpret_cast<const char*>(data), static_cast<size_t>(count));
    if (length > static_cast<size_t>(kMaxSerialLine))
        return;
    // The extra byte holds the terminator when the line has the full 255 characters.
    char line[kMaxSerialLine + 1];
    memcpy(line, data, length);
    line[length] = '\0';
    text.handleCommand(line, static_cast<int>(length));
}

bool FtmReceiver::stepByte(uint8_t byte) {
    switch (parser.step(byte)) {
        case FtmFrameParser::Step::InFrame:
            return true;
        case FtmFrameParser::Step::NotFrame:
            return false;
        case FtmFrameParser::Step::ChecksumError:
            Ftm_Error_Status = 1;
            return false;
        case FtmFrameParser::Step::StateError:
            Ftm_Error_Status = 255;
            return false;
        case FtmFrameParser::Step::Complete:
            break;
    }
    // The request holds its own strings, so the command may reset the parser while it runs. A
    // payload without the prefix runs nothing but still counts as a frame.
    FtmRequest request;
    if (ParseFtmRequest(parser.payload(), request)) {
        if (!request.bare)
            LOG_DEBUG("ucDatTmp is %s FTM_ucDat is %s ", LogExcerpt(request.name).c_str(),
                      LogExcerpt(request.argument).c_str());
        runCommand(request);
    }
    return true;
}
