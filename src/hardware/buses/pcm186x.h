#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "hardware/buses/busopt.h"

// One PCM186x ADC on its register bus. Every access is gated: inside i2c_mutex, and refused
// without touching the bus while iicReadWriteEnable is 0 (writes -1, reads 255).
class PCM186x {
public:
    // The bus is SPI when spi is set, else I2C, on the device path.
    PCM186x(bool spi, const std::string& path);

    // Stores the 8-bit address and gives it to the bus: the bus's result.
    int SetAddress(int address);
    // The bus write result (bytes written).
    int WriteReg(int reg, int value);
    // Writes count (register, value) pairs in order, stopping after a write that reports 0
    // bytes: the last write's result.
    int WriteTable(const uint8_t* pairs, int count);
    // The register's byte; 255 when refused or when the transfer fails.
    int ReadReg(int reg);
    // The register's byte, or -1 when refused or when an I2C transfer fails: no information,
    // which a register's 255 would not tell apart.
    int TryReadReg(int reg);

private:
    int read(int reg, int refused);

    std::unique_ptr<BUSOPT> bus;
    int address = 0;
};
