/*
 * Wraps each register transfer in two layers: the gate outside, then the transfer to the device
 * address, with the register access innermost.
 */
#include "hardware/buses/aw21036i2cbase.h"

#include "hardware/buses/i2cgate.h"
#include "hardware/constants.h"

namespace {

constexpr int kLedRegisterWidth = 1;
// Positive, so a test for negative results alone does not catch a refusal.
constexpr int kRefused = 255;

}  // namespace

Aw21036I2cBase aw21036_i2c(kI2cBus1);

int Aw21036I2cBase::ReadReg(int address, int reg, uint8_t* out, int count) {
    return gatedI2cTransfer(kRefused, [&] {
        return transfer(address, [&] { return iic_read_reg(reg, kLedRegisterWidth, out, count); });
    });
}

int Aw21036I2cBase::WriteReg(int address, int reg, const uint8_t* bytes, int len) {
    return gatedI2cTransfer(kRefused, [&] {
        return transfer(address, [&] { return iic_write_reg(reg, kLedRegisterWidth, bytes, len); });
    });
}
