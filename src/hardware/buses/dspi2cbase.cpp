/*
 * Wraps each SigmaDSP access in RegisterI2c's open, address, transfer, close sequence, passing the
 * access as a lambda run in the middle.
 */
#include "hardware/buses/dspi2cbase.h"

#include "hardware/constants.h"

namespace {

constexpr int kDspRegisterWidth = 2;

}  // namespace

DspI2cBase dsp_i2c(kI2cBus0);

int DspI2cBase::ReadReg(int address, int reg, uint8_t* out, int count) {
    return transfer(address, [&] { return iic_read_reg(reg, kDspRegisterWidth, out, count); });
}

int DspI2cBase::WriteReg(int address, int reg, const uint8_t* bytes, int len) {
    return transfer(address, [&] { return iic_write_reg(reg, kDspRegisterWidth, bytes, len); });
}

int DspI2cBase::WriteBlock(int address, int reg, const uint8_t* bytes, int len) {
    // lastResult keeps the full sum while the return value is masked: 4096 data bytes plus the
    // 2-byte address give 4098, returned as 2.
    return transfer(address, [&] { return iic_write_block(reg, kDspRegisterWidth, bytes, len); });
}

int DspI2cBase::Transfer(int address, const IicMessage* messages, int count) {
    return transfer(address, [&] { return iic_transfer(messages, count); });
}
