#pragma once

#include <cstdint>
#include <string>

// Recognises a factory-test request frame one byte at a time and keeps its running checksum.
//
// States: 0 looking for 0xFF, 1 for 0x55, 2 for 0x11, 3 for 0x00; 4, 5 and 6 three bytes that
// only count in the checksum; 7 and 8 the payload's length (low, high); 9 the payload; 10 the
// checksum, where the state stays after a complete frame until reset.
class FtmFrameParser {
public:
    enum class Step {
        InFrame,        // the byte belongs to a frame, or ends one that is too long
        NotFrame,       // the byte fits no frame: back to state 0
        ChecksumError,  // the frame's bytes do not sum to 0
        StateError,     // the parser is in no known state
        Complete,       // a whole frame: payload() holds its payload
    };

    Step step(uint8_t byte);
    // State 0, counts, length and checksum 0.
    void reset();

    const std::string& payload() const { return payloadText; }
    int state() const { return parserState; }

private:
    Step drop();

    int parserState = 0;
    int payloadCount = 0;
    uint16_t payloadLength = 0;
    uint8_t lengthLow = 0;
    uint8_t checksum = 0;
    std::string payloadText;
};
