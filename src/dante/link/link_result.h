#pragma once

// Result codes of the module link's layers. The numbers are the module protocol's own: the
// frame, packet and message layers share them, so a code means the same wherever it comes from.

// Success.
inline constexpr int DDP_OK = 0;
// A frame was not formed, or not all of it was written.
inline constexpr int kLinkNotSent = 2;
// A required pointer or count is missing or zero, an offset is misaligned, an index is out of
// range, or a value is outside its allowed set.
inline constexpr int DDP_ERR_ARGUMENT = 3;
// Received data that is too short, misaligned, of the wrong opcode or type, or that refers
// outside its message; on the writer side, a message of the other type in a typed packet.
inline constexpr int DDP_ERR_MALFORMED = 4;
// A UHIP write record that already holds a packet.
inline constexpr int kUhipAlreadyWritten = 5;
// The buffer has no room, or a heap item was not written.
inline constexpr int DDP_ERR_NO_SPACE = 6;
// No further block, or an array descriptor without an offset.
inline constexpr int DDP_ERR_END = 11;
// A fixed-capacity list is full, or a list runs past the end of its message.
inline constexpr int DDP_ERR_LIMIT = 13;
// A byte was consumed without completing a packet.
inline constexpr int kUhipRxMore = 28;
// A record or sub-record that an operation needs is absent.
inline constexpr int DDP_ERR_MISSING = 36;
// A packet writer that holds nothing was handed to a reader.
inline constexpr int DDP_ERR_EMPTY = 41;
