/*
 * Narrows values to one byte; a failed read's -1 stays distinct from bytes 0 to 255.
 */
#include "hardware/buses/pcm186x_i2c.h"

int PCM186x_i2c::WriteReg(int reg, int value) {
    const uint8_t byte = static_cast<uint8_t>(value);
    return iic_write_reg(reg, 1, &byte, 1);
}

int PCM186x_i2c::ReadReg(int reg) {
    uint8_t byte = 0;
    return iic_read_msg(reg, 1, &byte, 1) < 0 ? -1 : byte;
}
