#pragma once

#include <cstdint>

// One record of the SPI board driver's transfer request ("/dev/cs49xxx_spi"): the request
// 0x40286B00 carries one record, 0x40506B00 two.
struct SpiTransferRecord {
    uint64_t transmit;  // address of the bytes sent
    uint64_t receive;   // address of the buffer for the bytes received, 0 when none
    uint32_t length;    // bytes sent, and received when receive is set
    uint8_t zero[20];
};
static_assert(sizeof(SpiTransferRecord) == 40, "the driver's record layout");

inline constexpr unsigned long kSpiTransferOne = 0x40286B00;
inline constexpr unsigned long kSpiTransferTwo = 0x40506B00;
