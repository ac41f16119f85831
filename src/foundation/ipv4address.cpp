#include "foundation/ipv4address.h"

#include <cstdint>
#include <cstdio>

#include "foundation/tools.h"

namespace {

// The address as a 32-bit number, first part highest: false unless it has the dotted-quad form.
bool parseAddress(const std::string& text, uint32_t& address) {
    unsigned parts[4];
    if (!Tools::IsValidIp(text) ||
        sscanf(text.c_str(), "%u.%u.%u.%u", &parts[0], &parts[1], &parts[2], &parts[3]) != 4)
        return false;
    address = parts[0] << 24 | parts[1] << 16 | parts[2] << 8 | parts[3];
    return true;
}

}  // namespace

bool IsContiguousNetmask(const std::string& text) {
    uint32_t mask = 0;
    if (!parseAddress(text, mask))
        return false;
    // The zeros after the ones, inverted, are a run of low ones: adding one clears all of them.
    const uint32_t hostBits = ~mask;
    return (hostBits & (hostBits + 1)) == 0;
}

bool IsAssignableAddress(const std::string& text) {
    uint32_t address = 0;
    return parseAddress(text, address) && address != 0 && address != UINT32_MAX;
}
