/*
 * Sends gain codes and register blocks to the chip, and switches its mute line separately from
 * them. Both write methods hand their writes to transfer as a callable, which runs them between
 * open and close under the lock.
 */
#include "hardware/audio/nju72343.h"

#include <cmath>

#include "foundation/logging.h"

namespace {

constexpr float kLowestDb = -95.0f;
constexpr float kHighestDb = 31.5f;
constexpr int kLowestCode = 254;
constexpr int kVolumeRegisterWidth = 1;

}  // namespace

int NJU72343::setmutegpio(int gpio) {
    LOG_DEBUG("nju mute gpio:%d", gpio);
    return muteLine.open(gpio);
}

int NJU72343::MuteOn() {
    return muteLine.write("0\n");
}

int NJU72343::MuteOff() {
    return muteLine.write("1\n");
}

int NJU72343::SetAddress(int address) {
    std::lock_guard<std::mutex> lock(mutex);
    chipAddress = address;
    return iic_set_address(address);
}

template <class Write>
int NJU72343::transfer(bool block, Write&& write) {
    // This mutex is not recursive, so write must not call SetAddress or start another transfer.
    std::lock_guard<std::mutex> lock(mutex);
    if (chipAddress < 0)
        return chipAddress;
    // The driver answers nothing worth examining: its requests and the writes go out as they
    // are.
    iic_open(0);
    iic_set_address(chipAddress);
    iic_ioctl(kTransferRequest, 0);
    if (block)
        iic_ioctl(kBlockRequest, kBlockRequestArgument);
    write();
    iic_close();
    return 0;
}

int NJU72343::WriteGainPair(int registers, int code) {
    const uint8_t byte = static_cast<uint8_t>(code);
    return transfer(false, [&] {
        // For input 1 registers is 0x0302: register 2 is written first, then 3.
        iic_write_reg(registers & 0xFF, kVolumeRegisterWidth, &byte, 1);
        iic_write_reg((registers >> 8) & 0xFF, kVolumeRegisterWidth, &byte, 1);
    });
}

int NJU72343::WriteBlock(const uint8_t* bytes, int len) {
    return transfer(true, [&] { iic_write_reg(0, kVolumeRegisterWidth, bytes, len); });
}

int NJU72343::DbToCode(float dB) {
    // Needed before the clamp: fmax drops a NaN, which would come out as -95 dB.
    if (!std::isfinite(dB))
        return -1;
    // -6 dB is 89 above the lowest level, so the code is 254 - 2 * 89 = 76.
    const float level = std::fmin(std::fmax(dB, kLowestDb), kHighestDb);
    // Truncated toward zero: a level between two steps takes the lower.
    return kLowestCode - static_cast<int>(2 * (level - kLowestDb));
}
