/*
 * Walks a request frame through numbered states, one byte per call, adding to an 8-bit sum as it
 * goes. The caller reads the payload only after Complete, and must reset the parser before it
 * feeds the next frame, because the last state is not left by itself. A byte that does not fit
 * sends the search back to the start.
 */
#include "interfaces/factory/ftmframeparser.h"

#include "interfaces/factory/constants.h"

void FtmFrameParser::reset() {
    parserState = 0;
    payloadCount = 0;
    payloadLength = 0;
    checksum = 0;
}

// Only the state goes back; the counts, sum and payload text are cleared when the second byte of
// the next frame arrives.
FtmFrameParser::Step FtmFrameParser::drop() {
    parserState = 0;
    return Step::NotFrame;
}

FtmFrameParser::Step FtmFrameParser::step(uint8_t byte) {
    switch (parserState) {
        case 0:
            if (byte != kFrameStart)
                return Step::NotFrame;
            parserState = 1;
            return Step::InFrame;
        case 1:
            if (byte != kFrameSecond)
                return drop();
            // A new frame starts with nothing of an earlier one: a second frame in the same
            // read must not run the first one's command again.
            payloadLength = 0;
            payloadCount = 0;
            payloadText.clear();
            // The sum restarts with both start bytes already in it: 0xFF + 0x55 is 0x154, kept as
            // 0x54.
            checksum = static_cast<uint8_t>(kFrameStart + kFrameSecond);
            parserState = 2;
            return Step::InFrame;
        case 2:
            if (byte != kFrameThird)
                return drop();
            checksum = static_cast<uint8_t>(checksum + byte);
            parserState = 3;
            return Step::InFrame;
        case 3:
            if (byte != kFrameFourth)
                return drop();
            // This byte is 0, so leaving it out of the sum changes nothing.
            parserState = 4;
            return Step::InFrame;
        case 4:
        case 5:
        case 6:
        case 7:
            if (parserState == 7)
                lengthLow = byte;
            checksum = static_cast<uint8_t>(checksum + byte);
            ++parserState;
            return Step::InFrame;
        case 8:
            // The low byte was kept one state earlier: low 0x02 and high 0x01 give 258.
            payloadLength = static_cast<uint16_t>(lengthLow + 256 * byte);
            // A frame without payload has no end: every later byte would count as payload.
            if (payloadLength == 0)
                return drop();
            if (payloadLength > kMaxRequestPayload) {
                // The search starts over, yet the byte still counts as part of a frame, so a read
                // that ends here is not taken for text.
                parserState = 0;
                return Step::InFrame;
            }
            checksum = static_cast<uint8_t>(checksum + byte);
            parserState = 9;
            return Step::InFrame;
        case 9:
            payloadText.push_back(static_cast<char>(byte));
            ++payloadCount;
            checksum = static_cast<uint8_t>(checksum + byte);
            // The count already includes this byte, so the last payload byte itself moves the
            // parser on to the checksum.
            if (payloadCount == payloadLength)
                parserState = 10;
            return Step::InFrame;
        case 10:
            checksum = static_cast<uint8_t>(checksum + byte);
            return checksum == 0 ? Step::Complete : Step::ChecksumError;
        default:
            return Step::StateError;
    }
}
