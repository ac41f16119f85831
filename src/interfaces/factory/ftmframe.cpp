/*
 * Turns a request's payload text into a command name and argument, and wraps a reply's bytes in a
 * frame. Both reply builders take their leading bytes from kReplyHeader and end in withChecksum,
 * which must come last because it sums every byte already placed. Nothing is kept between calls.
 */
#include "interfaces/factory/ftmframe.h"

#include <cstring>
#include <utility>

#include "interfaces/factory/constants.h"

bool ParseFtmRequest(const std::string& payload, FtmRequest& request) {
    const std::string text(payload.c_str());
    const size_t prefix = text.find(kCommandPrefix);
    if (prefix == std::string::npos)
        return false;
    const std::string rest = text.substr(prefix + strlen(kCommandPrefix));
    request.bare = rest.empty();
    const size_t equals = rest.find('=');
    if (equals == std::string::npos) {
        // "at+ftm-reset" gives the name "reset" and the argument "-reset". An empty rest is taken
        // as it is, since substr(1) on it would throw.
        request.name = rest.empty() ? rest : rest.substr(1);
        request.argument = rest;
    } else {
        // "at+ftm-volume=30" gives "volume" and "30". With "=" as the separator, equals - 1 would
        // wrap around and take the whole rest as the name, so the name is left empty.
        request.name = equals == 0 ? std::string() : rest.substr(1, equals - 1);
        request.argument = rest.substr(equals + 1);
    }
    return true;
}

namespace {

// The frame with the checksum byte that makes all its bytes sum to 0 (8 bits) added.
std::string withChecksum(std::string frame) {
    unsigned char sum = 0;
    for (const char byte : frame)
        sum = static_cast<unsigned char>(sum + static_cast<unsigned char>(byte));
    // For the payload "OK" the bytes sum to 0x01 modulo 256, so the checksum byte is 0xFF.
    frame.push_back(static_cast<char>(-sum));
    return frame;
}

}  // namespace

std::string BuildReplyFrame(const char* payload, size_t length) {
    std::string frame(reinterpret_cast<const char*>(kReplyHeader), sizeof kReplyHeader);
    frame.push_back(static_cast<char>(length & 0xFF));
    frame.push_back(0);
    frame.append(payload, length);
    return withChecksum(std::move(frame));
}

std::string BuildShortReplyFrame(uint8_t value) {
    std::string frame(reinterpret_cast<const char*>(kReplyHeader), kShortReplyValueAt);
    frame.push_back(static_cast<char>(value));
    frame.append(2, '\0');
    return withChecksum(std::move(frame));
}
