#pragma once

#include <cstdint>
#include <string>

#include "hardware/buses/registeri2c.h"

// The LED driver's transport: 1-byte register addresses, each transfer gated inside
// i2c_mutex and refused with 255 while iicReadWriteEnable is 0. Results as DspI2cBase's.
class Aw21036I2cBase : public RegisterI2c {
public:
    explicit Aw21036I2cBase(const std::string& path) : RegisterI2c(path) {}

    int ReadReg(int address, int reg, uint8_t* out, int count);
    int WriteReg(int address, int reg, const uint8_t* bytes, int len);
};

// The LED driver's bus object on "/dev/i2c-1", alive for the whole process.
extern Aw21036I2cBase aw21036_i2c;
