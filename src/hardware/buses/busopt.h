#pragma once

#include <cstdint>

// A register bus of one chip with 1-byte register addresses: the PCM186x ADCs reach theirs
// through it, over I2C (PCM186x_i2c) or SPI (PCM186x_spi).
class BUSOPT {
public:
    virtual ~BUSOPT() = default;

    virtual int Open() = 0;
    virtual int Close() = 0;
    virtual int SetAddress(int address) = 0;
    virtual int WriteReg(int reg, int value) = 0;
    virtual int WriteRegs(int reg, const uint8_t* bytes, int len) = 0;
    // The register's byte; a failed transfer reads -1 over I2C, 255 over SPI.
    virtual int ReadReg(int reg) = 0;
    virtual int ReadRegs(int reg, uint8_t* out, int len) = 0;
};
