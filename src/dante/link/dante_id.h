#pragma once

#include <cstddef>
#include <cstdint>

// Texts of 8-byte Dante identifiers.

// Room for the longest identifier text: "_" and 16 hexadecimal digits, with the terminator.
inline constexpr size_t kDanteIdTextSize = 18;

// The identifier up to its last non-zero byte: as plain text when the hex flag is clear and
// those bytes are letters, digits, hyphens and underscores not starting with an underscore;
// otherwise "_" and two lower-case hexadecimal digits per byte. Eight zero bytes give "_00".
// out holds size bytes (kDanteIdTextSize suffice); the result is out.
const char* dante_id_to_text(const uint8_t* id, char* out, size_t size, bool hex);
// The 8 bytes as 16 lower-case hexadecimal digits, first byte first (size 17 suffices).
const char* dante_id64_to_hex(const uint8_t* id, char* out, size_t size);
// The same followed by ":" and port in decimal (size 23 suffices).
const char* dante_id64_port_to_text(const uint8_t* id, uint16_t port, char* out, size_t size);
