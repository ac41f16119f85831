/*
 * Turns a packet into blocks led by code bytes, and back. The encoder reserves a block's code byte
 * and fills it in once the block's length is known; the decoder copies each block's data and puts
 * back the zeros between them. After a result of 0, out may hold part of the output.
 */
#include "dante/link/cobs.h"

#include <cstring>

namespace {

constexpr uint8_t kLongestBlock = 0xFF;

}  // namespace

size_t cobs_encode(const uint8_t* in, size_t n, uint8_t* out, size_t limit) {
    if (!out || (n > 0 && !in) || limit == 0)
        return 0;
    size_t codeAt = 0;
    size_t next = 1;
    uint8_t code = 1;
    for (size_t i = 0; i < n; ++i) {
        if (next >= limit)
            return 0;
        const uint8_t byte = in[i];
        if (byte == 0) {
            out[codeAt] = code;
            codeAt = next++;
            code = 1;
            continue;
        }
        out[next++] = byte;
        if (++code == kLongestBlock) {
            if (next >= limit)
                return 0;
            out[codeAt] = code;
            codeAt = next++;
            code = 1;
        }
    }
    out[codeAt] = code;
    return next;
}

size_t cobs_decode(const uint8_t* in, size_t n, uint8_t* out, size_t limit) {
    if (!in || !out)
        return 0;
    size_t read = 0;
    size_t written = 0;
    while (read < n) {
        const uint8_t code = in[read];
        // A zero cannot occur inside a frame; taking it as a block would never advance.
        if (code == 0 || code > n - read)
            return 0;
        const size_t data = code - 1u;
        if (data > limit - written)
            return 0;
        // The ranges overlap when out is in, which memcpy does not allow.
        memmove(out + written, in + read + 1, data);
        written += data;
        read += code;
        // The last block and a full 0xFF block imply no zero: 02 11 02 22 gives 11 00 22.
        if (read < n && code != kLongestBlock) {
            if (written >= limit)
                return 0;
            out[written++] = 0;
        }
    }
    return written;
}
