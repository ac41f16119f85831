#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

// The guard of the shared I2C buses: every transfer to the SigmaDSP, the two PCM186x ADCs and
// the LED driver runs inside i2c_mutex, and only while iicReadWriteEnable is non-zero (the
// power manager sets it while the audio chain is powered). i2c_mutex is the innermost lock:
// nothing else is taken while it is held.
extern std::mutex i2c_mutex;
extern std::atomic<uint8_t> iicReadWriteEnable;

// Runs one transfer inside i2c_mutex: its result, or `refused` without touching the bus while
// the enable byte is 0.
template <class Transfer>
int gatedI2cTransfer(int refused, Transfer&& transfer) {
    std::lock_guard<std::mutex> lock(i2c_mutex);
    if (iicReadWriteEnable.load() == 0)
        return refused;
    return transfer();
}
