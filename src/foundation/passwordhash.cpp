#include "foundation/passwordhash.h"

#include <crypt.h>

#include <memory>

namespace {

std::string cryptText(const std::string& password, const char* setting) {
    auto data = std::make_unique<crypt_data>();
    const char* result = crypt_r(password.c_str(), setting, data.get());
    // A failed crypt_r returns a text starting with '*' (never a valid hash).
    if (!result || result[0] == '*')
        return "";
    return result;
}

}  // namespace

std::string hashPassword(const std::string& password) {
    char salt[CRYPT_GENSALT_OUTPUT_SIZE];
    // No random bytes given: libcrypt takes them from the kernel, and fails without them.
    if (!crypt_gensalt_rn("$6$", 0, nullptr, 0, salt, sizeof salt))
        return "";
    return cryptText(password, salt);
}

bool verifyPassword(const std::string& password, const std::string& stored) {
    if (stored.compare(0, 3, "$6$") != 0)
        return false;
    const std::string computed = cryptText(password, stored.c_str());
    if (computed.empty() || computed.size() != stored.size())
        return false;
    // Compare every byte, so the time taken tells nothing about where they differ.
    unsigned char difference = 0;
    for (size_t i = 0; i < stored.size(); ++i)
        difference |= computed[i] ^ stored[i];
    return difference == 0;
}
