#pragma once

#include <cstdint>
#include <string>

#include "hardware/buses/registeri2c.h"

// The SigmaDSP's transport: 2-byte register addresses. It takes no lock; the DSP access
// layer gates every call. Results: the low 8 bits of the byte count (a 4-byte read returns
// 4, a register address and 4 data bytes 6) or of the message count, 255 on failure.
class DspI2cBase : public RegisterI2c {
public:
    explicit DspI2cBase(const std::string& path) : RegisterI2c(path) {}

    int ReadReg(int address, int reg, uint8_t* out, int count);
    int WriteReg(int address, int reg, const uint8_t* bytes, int len);
    // In pieces of IIC::kBlockPiece bytes.
    int WriteBlock(int address, int reg, const uint8_t* bytes, int len);
    // The messages in one combined transfer, each with its own register address: the count of
    // messages.
    int Transfer(int address, const IicMessage* messages, int count);
};

// The SigmaDSP's bus object on "/dev/i2c-0", alive for the whole process.
extern DspI2cBase dsp_i2c;
