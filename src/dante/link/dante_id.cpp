/*
 * Writes 8-byte identifiers as text into a buffer the caller owns and returns that same buffer, so
 * a call can stand directly as a print argument. The functions share no state and treat odd input
 * alike: a null buffer or a size of 0 is returned untouched, and a null identifier leaves an empty
 * string.
 */
#include "dante/link/dante_id.h"

#include <cstdio>

namespace {

constexpr size_t kIdSize = 8;

// Letters, digits, hyphen and underscore, as the C locale knows them.
bool plainByte(uint8_t byte) {
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
           (byte >= '0' && byte <= '9') || byte == '-' || byte == '_';
}

}  // namespace

const char* dante_id_to_text(const uint8_t* id, char* out, size_t size, bool hex) {
    if (!out || size == 0)
        return out;
    out[0] = '\0';
    if (!id)
        return out;
    size_t length = kIdSize;
    // Only trailing zeros go: 41 42 00 00 00 00 00 00 has length 2, while a zero between other
    // bytes stays and forces the hexadecimal form.
    while (length > 0 && id[length - 1] == 0)
        --length;
    if (length == 0) {
        snprintf(out, size, "_00");
        return out;
    }
    bool plain = !hex && id[0] != '_';
    for (size_t i = 0; plain && i < length; ++i)
        plain = plainByte(id[i]);
    if (plain) {
        snprintf(out, size, "%.*s", static_cast<int>(length), reinterpret_cast<const char*>(id));
        return out;
    }
    size_t at = static_cast<size_t>(snprintf(out, size, "_"));
    // snprintf returns the length it wanted, so at can pass size in a short buffer; testing it
    // first keeps size - at from wrapping.
    for (size_t i = 0; i < length && at < size; ++i)
        at += static_cast<size_t>(snprintf(out + at, size - at, "%02x", id[i]));
    return out;
}

const char* dante_id64_to_hex(const uint8_t* id, char* out, size_t size) {
    if (!out || size == 0)
        return out;
    out[0] = '\0';
    if (id)
        snprintf(out, size, "%02x%02x%02x%02x%02x%02x%02x%02x", id[0], id[1], id[2], id[3], id[4],
                 id[5], id[6], id[7]);
    return out;
}

const char* dante_id64_port_to_text(const uint8_t* id, uint16_t port, char* out, size_t size) {
    if (!out || size == 0)
        return out;
    out[0] = '\0';
    if (id)
        snprintf(out, size, "%02x%02x%02x%02x%02x%02x%02x%02x:%d", id[0], id[1], id[2], id[3],
                 id[4], id[5], id[6], id[7], port);
    return out;
}
