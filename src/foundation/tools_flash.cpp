/*
 * Keeps the serial number and the MAC address at fixed offsets of the flash device. Each call
 * opens the device for itself and touches only its own field. The writers return nothing, so a
 * caller cannot tell from the call whether the value was stored.
 */
#include "foundation/tools.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "foundation/constants.h"
#include "foundation/logging.h"
#include "foundation/uniquefd.h"

std::string Tools::readSerialNumber() {
    const UniqueFd fd(open(kFlashPath, O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) {
        LOG_DEBUG("open mtdblock0 failed");
        return "";
    }
    // Zeroed first, so after a short read the text ends where the data did.
    char buffer[kSerialLength] = {};
    if (pread(fd.get(), buffer, sizeof buffer, kFlashSerialOffset) < kSerialLength)
        LOG_INFO("Failed to read serial number from mtdblock0");
    // NUL-padded, with no terminator when all 64 characters are used.
    return std::string(buffer, strnlen(buffer, sizeof buffer));
}

void Tools::writeSerialNumber(const std::string& serialNumber) {
    const UniqueFd fd(open(kFlashPath, O_WRONLY | O_CLOEXEC));
    if (!fd.valid())
        return;
    char buffer[kSerialLength] = {};
    // copy takes at most 64 characters and adds no NUL. The whole buffer is then written, so the
    // zeros also wipe the tail of a longer old number: "AB12" is stored as four characters and 60
    // NULs.
    serialNumber.copy(buffer, sizeof buffer);
    if (pwrite(fd.get(), buffer, sizeof buffer, kFlashSerialOffset) < kSerialLength)
        LOG_INFO("Failed to write serial number: %s", serialNumber.c_str());
}

void Tools::WriteMacAddress(const std::string& mac) {
    // The check also keeps the substr calls below within the text.
    if (!IsValidMac(mac)) {
        LOG_ERROR("Invalid MAC address: %s", mac.c_str());
        return;
    }
    unsigned char bytes[kMacLength];
    // Each byte takes three characters with its colon: in "00:1a:2b:3c:4d:5e", i = 2 starts at 6
    // and reads "2b", which is 43.
    for (int i = 0; i < kMacLength; ++i)
        bytes[i] = static_cast<unsigned char>(strtoul(mac.substr(i * 3, 2).c_str(), nullptr, 16));

    // Opened for both directions, since the same descriptor serves the read-back.
    const UniqueFd fd(open(kFlashPath, O_RDWR | O_CLOEXEC));
    if (!fd.valid()) {
        LOG_ERROR("Failed to open %s: %s", kFlashPath, strerror(errno));
        return;
    }
    // The six bytes are written in place, never cleared first, so no failure between two
    // steps can leave the address zeroed. The sync puts them into flash before the read-back.
    if (pwrite(fd.get(), bytes, sizeof bytes, kFlashMacOffset) != kMacLength ||
        fsync(fd.get()) != 0) {
        LOG_ERROR("Failed to write MAC address %s to %s: %s", mac.c_str(), kFlashPath,
                  strerror(errno));
    } else {
        // The bytes are compared only after a full read; a mismatch is logged and not retried.
        unsigned char check[kMacLength] = {};
        if (pread(fd.get(), check, sizeof check, kFlashMacOffset) != kMacLength ||
            memcmp(bytes, check, sizeof bytes) != 0)
            LOG_ERROR("MAC address %s does not read back from %s", mac.c_str(), kFlashPath);
    }
}
