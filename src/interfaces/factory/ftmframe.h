#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The texts inside factory-test frames and the frame around a reply.

// The command a request's payload names.
struct FtmRequest {
    std::string name;
    std::string argument;
    // Nothing follows the prefix: the handshake, without the log line of a named command.
    bool bare = false;
};

// The payload up to its first zero byte, from its first kCommandPrefix on: after the prefix
// one separator character, then the name up to the first "=" and the argument after it;
// without "=" the name is all after the separator and the argument all after the prefix.
// False when the payload holds no prefix.
bool ParseFtmRequest(const std::string& payload, FtmRequest& request);

// FF 55 11 00 00 00 00, the length, 00, the payload and the checksum that makes the frame's
// bytes sum to 0. The caller keeps the length within kMaxReplyPayload.
std::string BuildReplyFrame(const char* payload, size_t length);

// FF 55 11 00 00 00, the value, 00 00 and the checksum that makes the frame's bytes sum to 0.
std::string BuildShortReplyFrame(uint8_t value);
