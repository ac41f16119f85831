/*
 * The enable byte starts at 0, refusing gated transfers until set.
 */
#include "hardware/buses/i2cgate.h"

std::mutex i2c_mutex;
std::atomic<uint8_t> iicReadWriteEnable{0};
