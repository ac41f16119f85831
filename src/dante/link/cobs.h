#pragma once

#include <cstddef>
#include <cstdint>

// Consistent Overhead Byte Stuffing as the module link frames it: the encoding holds no 0x00
// byte; a block's code byte is 1 + its number of data bytes; after 254 data bytes a block ends
// with code 0xFF and a new one begins at once (no zero is implied); the final block always
// gets its code byte, so an empty input encodes to 01.

// Encodes n bytes into out, writing at most limit bytes; the encoded length, or 0 when it does
// not fit. out may lie up to 3 bytes before in (the host encodes a packet in place) for inputs
// of up to 516 bytes: every byte is written at or behind an input byte already read.
size_t cobs_encode(const uint8_t* in, size_t n, uint8_t* out, size_t limit);

// Decodes n bytes into out, writing at most limit bytes; the decoded length, or 0 on any error:
// a code byte of 0, a block past the end of the input, output beyond limit, or an empty result.
// out may be in itself: the output never overtakes the input.
size_t cobs_decode(const uint8_t* in, size_t n, uint8_t* out, size_t limit);
